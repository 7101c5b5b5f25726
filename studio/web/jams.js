// The game's JAMs: every JAM under the installation's GAMEJAMS, each texture shown and exportable
// in the game palette.
import { state, $, el, api, postBytes, query, say, rove, fromBase64, keepFocus } from './core.js';
import { draw } from './pictures.js';

let listed = null;  // {game, jams}
let chosen = null;  // the JAM shown: {game, name, width, height, textures, pixels}

async function palette() {
  if (state.palette) return;
  const { ok, body } = await api('/api/palette?format=rgb', { bytes: true });
  if (ok) state.palette = body;
}

async function list(panel) {
  try {
    await palette();
    const { ok, body } = await api(`/api/game/jams?${query({ game: state.game })}`);
    listed = ok ? { game: state.game, jams: body.jams } : { game: state.game, jams: [], error: body.error };
  } catch { return; }
  renderJams(panel);
}

async function open(panel, name) {
  try {
    const { ok, body } = await api(`/api/game/jam?${query({ game: state.game, name })}`);
    if (!ok) { say(`${name} could not be read: ${body.error}`, 'bad'); return; }
    chosen = { ...body, game: state.game, bytes: fromBase64(body.pixels) };
  } catch { return; }
  renderJams(panel);
}

function crop(texture) {
  const out = new Uint8Array(texture.width * texture.height);
  for (let r = 0; r < texture.height; ++r)
    out.set(chosen.bytes.subarray((texture.y + r) * chosen.width + texture.x, (texture.y + r) * chosen.width + texture.x + texture.width), r * texture.width);
  return out;
}

async function exportTexture(texture, k, format) {
  const name = `${chosen.name.replace(/^.*\//, '').replace(/\.jam$/i, '')}-${k + 1}`;
  try {
    const { ok, body } = await postBytes(`/api/picture/export?${query({ width: texture.width, format, name })}`, crop(texture), { blob: true });
    if (!ok) { say(`${name} could not be exported: ${body ? body.error : 'refused'}`, 'bad'); return; }
    const link = el('a', { href: URL.createObjectURL(body), download: `${name}.${format}` });
    document.body.append(link);
    link.click();
    link.remove();
    say(`Texture ${k + 1} of ${chosen.name} exported as ${name}.${format}.`);
  } catch { /* the Studio has stopped */ }
}

export function renderJams(panel) {
  keepFocus(panel, () => drawJams(panel));
}

function drawJams(panel) {
  if (!state.game) { panel.replaceChildren(el('p', { className: 'muted' }, 'No GP2 installation found.')); return; }
  if (!listed || listed.game !== state.game) {
    panel.replaceChildren(el('p', { className: 'muted' }, `Looking at the JAMs of ${state.game}…`));
    chosen = null;
    list(panel);
    return;
  }
  const items = listed.jams.map((jam, k) => {
    const item = el('li', { role: 'option', id: `jam-${k}`, 'aria-selected': chosen && chosen.name === jam.name ? 'true' : 'false' }, jam.name);
    item.dataset.name = jam.name;
    return item;
  });
  const box = el('ul', { role: 'listbox', id: 'jam-list', 'aria-labelledby': 'jams-title' }, ...items);
  let at = Math.max(0, items.findIndex((i) => i.getAttribute('aria-selected') === 'true'));
  const move = rove(items, at, (to) => { at = to; });
  box.addEventListener('keydown', (e) => {
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 }[e.key];
    if (to !== undefined) { e.preventDefault(); move(to); }
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); open(panel, items[at].dataset.name); }
  });
  items.forEach((item, k) => item.addEventListener('click', () => { at = k; open(panel, item.dataset.name); }));
  const parts = [el('h2', { id: 'jams-title' }, `The JAMs of ${state.game} (${listed.jams.length})`)];
  if (listed.error) parts.push(el('p', { className: 'bad' }, listed.error));
  const view = el('div', { className: 'jam-view' });
  if (chosen && chosen.game === state.game) {
    const canvas = el('canvas', { className: 'jam', role: 'img', 'aria-label': `${chosen.name}: its canvas of ${chosen.width} by ${chosen.height} pixels` });
    draw(canvas, chosen.bytes, chosen.width, chosen.height);
    canvas.style.width = `${chosen.width * 2}px`;
    const rows = chosen.textures.map((t, k) => {
      const thumb = el('canvas', { className: 'texture', role: 'img', 'aria-label': `texture ${k + 1}` });
      draw(thumb, crop(t), t.width, t.height);
      thumb.style.width = `${t.width * 2}px`;
      return el('tr', {}, el('th', { scope: 'row' }, String(k + 1)), el('td', {}, thumb), el('td', {}, `${t.width} × ${t.height} at (${t.x}, ${t.y})`),
        el('td', {}, t.q ? `${t.q} colours of its own` : 'the game palette'),
        el('td', {}, el('button', { type: 'button', id: `jam-png-${k}`, onclick: () => exportTexture(t, k, 'png') }, `Export texture ${k + 1} as PNG`),
          el('button', { type: 'button', id: `jam-bmp-${k}`, onclick: () => exportTexture(t, k, 'bmp') }, `as BMP`)));
    });
    view.append(el('h3', { id: 'jam-title' }, chosen.name), canvas,
      el('table', { id: 'textures', 'aria-labelledby': 'jam-title' },
        el('thead', {}, el('tr', {}, ...['Texture', 'Picture', 'Size and place', 'Colours', 'Export'].map((h) => el('th', { scope: 'col' }, h)))),
        el('tbody', {}, ...rows)));
  } else {
    view.append(el('p', { className: 'muted' }, 'Choose a JAM in the list (arrow keys and Enter).'));
  }
  panel.replaceChildren(...parts, el('div', { className: 'jams' }, box, view));
}
