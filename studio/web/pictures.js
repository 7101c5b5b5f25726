// The Pictures view: every picture drawn from its palette indexes into a canvas, one shown large
// with zoom and a pixel readout, exported in the game palette, replaced by a drop or a file, or
// painted in the user's own program.
import { state, $, el, api, postBytes, query, say, rove, nameText, fromBase64, rgbOf, Refused, keepFocus } from './core.js';
import { replacePicture } from './draft.js';

const width = 256;
const refusals = {}; // picture index -> why the last picture offered for it was refused
const paints = {};   // picture index -> {id, version} of the picture out in the paint program
let lut = null;

function colours() {
  if (lut) return lut;
  lut = new Uint32Array(256);
  const p = state.palette;
  for (let i = 0; i < 256; ++i) lut[i] = (255 << 24) | (p[3 * i + 2] << 16) | (p[3 * i + 1] << 8) | p[3 * i];
  return lut;
}

export function draw(canvas, indexes, w, rows) {
  canvas.width = w;
  canvas.height = rows;
  const image = new ImageData(w, rows);
  const pixels = new Uint32Array(image.data.buffer);
  const table = colours();
  for (let k = 0; k < w * rows; ++k) pixels[k] = table[indexes[k]];
  canvas.getContext('2d').putImageData(image, 0, 0);
}

// The indexes shown for picture Index: the draft's, else the car set's (green-fixed when asked).
// The indexes of each replaced picture decoded once, beside the draft (which keeps text only,
// as the browser's storage takes it).
const decoded = new WeakMap();
export function shownIndexes(index) {
  const replaced = state.draft.pictures[index];
  if (replaced) {
    if (!decoded.has(replaced)) decoded.set(replaced, fromBase64(replaced.indexes));
    return decoded.get(replaced);
  }
  return (state.greenFix ? state.fixed : state.indexes)[index];
}

function rowsOf(index) { return state.set.pictures[index].rows; }

async function fetchIndexes(fix) {
  const { ok, body, headers } = await api(`/api/carset/indexes?${query({ path: state.path, fix: fix ? 1 : 0 })}`, { bytes: true });
  if (!ok) throw new Refused(422, body);
  state.palette = body.subarray(0, 768);
  lut = null;
  const into = {};
  let at = 768;
  for (const picture of state.set.pictures) {
    into[picture.index] = body.subarray(at, at + width * picture.rows);
    at += width * picture.rows;
  }
  return { into, hash: headers.get('X-Car-Set-Hash') };
}

// Every picture of the car set in one request, the palette once; drawn when the view shows.
export async function loadPictures() {
  try {
    const { into, hash } = await fetchIndexes(false);
    state.indexes = into;
    state.hash = hash;
  } catch (e) {
    say(`The pictures could not be read: ${e.message}`, 'bad');
    return;
  }
  if (state.view === 'pictures') renderPictures($('view-pictures'));
}

function caption(picture) {
  const team = picture.index < state.set.teams.length ? nameText(state.set.teams[picture.index].team_name) : '';
  const kind = picture.index < 14 ? `car of ${team || 'team ' + (picture.index + 1)}` : picture.index === 14 ? 'helmets' : 'tyres';
  return `${picture.name}, ${kind}`;
}

function offerFile(index, file) {
  return file.arrayBuffer().then(async (buffer) => {
    const bytes = new Uint8Array(buffer);
    delete refusals[index];
    let answer;
    try {
      answer = await postBytes(`/api/picture/map?${query({ index, dither: state.dither ? 1 : 0 })}`, bytes);
    } catch { return; }
    if (!answer.ok) {
      refusals[index] = `${file.name} was not taken: ${answer.body ? answer.body.error : 'refused'}`;
      say(`${state.set.pictures[index].name}: ${refusals[index]}`, 'bad');
      state.picture = index;
      renderPictures($('view-pictures'));
      return;
    }
    const report = answer.body.report || 'taken exactly, every pixel a colour of the game palette';
    replacePicture(index, { bmp: answer.body.bmp, indexes: answer.body.indexes, report: `${file.name}: ${report}`, name: file.name });
    say(`${state.set.pictures[index].name} replaced by ${file.name}: ${report}.`);
  });
}

function dropTarget(node, index) {
  node.addEventListener('dragover', (e) => { e.preventDefault(); node.classList.add('over'); });
  node.addEventListener('dragleave', () => node.classList.remove('over'));
  node.addEventListener('drop', (e) => {
    e.preventDefault();
    node.classList.remove('over');
    if (e.dataTransfer.files.length) offerFile(index, e.dataTransfer.files[0]);
  });
}

function grid() {
  const perRow = 4;
  const cells = [];
  const table = el('div', { role: 'grid', id: 'picture-grid', 'aria-label': 'Pictures of the car set', 'aria-describedby': 'picture-grid-hint' });
  let row = null;
  for (const picture of state.set.pictures) {
    if (picture.index % perRow === 0) { row = el('div', { role: 'row' }); table.append(row); }
    const canvas = el('canvas', { className: 'thumb', 'aria-hidden': 'true' });
    const replaced = !!state.draft.pictures[picture.index];
    const cell = el('div', { role: 'gridcell', id: `picture-cell-${picture.index}`, className: `cell${replaced ? ' replaced' : ''}${picture.index === state.picture ? ' chosen' : ''}`,
      'aria-selected': picture.index === state.picture ? 'true' : 'false' },
      canvas, el('span', {}, caption(picture) + (replaced ? ' (replaced)' : '')));
    cell.dataset.index = picture.index;
    const indexes = shownIndexes(picture.index);
    if (indexes) draw(canvas, indexes, width, picture.rows);
    dropTarget(cell, picture.index);
    row.append(cell);
    cells.push(cell);
  }
  const move = rove(cells, state.picture, null);
  table.addEventListener('keydown', (e) => {
    const at = cells.indexOf(document.activeElement);
    if (at < 0) return;
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + perRow, ArrowUp: at - perRow, Home: 0, End: cells.length - 1 }[e.key];
    if (to !== undefined) { e.preventDefault(); move(Math.min(Math.max(to, 0), cells.length - 1)); return; }
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); choose(at, true); }
  });
  cells.forEach((cell, k) => cell.addEventListener('click', () => choose(k, false)));
  return table;
}

function choose(index, keepFocus) {
  state.picture = index;
  renderPictures($('view-pictures'));
  if (keepFocus) document.querySelector(`#picture-grid [data-index="${index}"]`).focus();
}

async function exportPicture(index, format) {
  const rows = rowsOf(index);
  const name = state.set.pictures[index].name;
  try {
    const { ok, body } = await postBytes(`/api/picture/export?${query({ width, format, name })}`, shownIndexes(index).slice(0, width * rows), { blob: true });
    if (!ok) { say(`${name} could not be exported: ${body ? body.error : 'refused'}`, 'bad'); return; }
    const link = el('a', { href: URL.createObjectURL(body), download: `${name}.${format}` });
    document.body.append(link);
    link.click();
    link.remove();
    say(`${name} exported as ${name}.${format}, in the game palette.`);
  } catch { /* the Studio has stopped */ }
}

async function paint(index) {
  const name = state.set.pictures[index].name;
  let answer;
  try {
    answer = await postBytes(`/api/paint?${query({ index, name })}`, shownIndexes(index).slice(0, width * rowsOf(index)));
  } catch { return; }
  if (!answer.ok) { say(`${name} could not be opened in a paint program: ${answer.body ? answer.body.error : 'refused'}`, 'bad'); return; }
  paints[index] = { id: answer.body.paint, version: 0, path: state.path };
  say(`${name} is open in your paint program (${answer.body.file}). Save it there: the Studio takes each save back.`);
  renderPictures($('view-pictures'));
  watchPaint(index);
}

function watchPaint(index) {
  const watched = paints[index];
  const look = async () => {
    if (state.stopped || paints[index] !== watched || state.path !== watched.path) return;
    let answer;
    try { answer = await api(`/api/paint?${query({ id: watched.id })}`); } catch { return; }
    if (answer.ok && answer.body.version > watched.version) {
      watched.version = answer.body.version;
      const taken = answer.body.taken;
      const name = state.set.pictures[index].name;
      if (taken.error) {
        refusals[index] = `the paint program's save was not taken: ${taken.error}`;
        say(`${name}: ${refusals[index]}`, 'bad');
        renderPictures($('view-pictures'));
      } else {
        delete refusals[index];
        const report = taken.report || 'taken exactly';
        replacePicture(index, { bmp: taken.bmp, indexes: taken.indexes, report: `saved in the paint program: ${report}`, name: 'paint program' });
        say(`${name} taken back from the paint program (save ${watched.version}): ${report}.`);
      }
    }
    setTimeout(look, 700);
  };
  setTimeout(look, 700);
}

function readout(canvas, index, out) {
  let cursor = { x: 0, y: 0 };
  const tell = () => {
    const indexes = shownIndexes(index);
    const value = indexes[cursor.y * width + cursor.x];
    out.textContent = `x ${cursor.x}, y ${cursor.y}: palette index ${value}, colour ${rgbOf(value)}${index === 14 ? helmetOf(cursor.x, cursor.y) : ''}`;
  };
  canvas.addEventListener('mousemove', (e) => {
    const box = canvas.getBoundingClientRect();
    cursor = { x: Math.min(width - 1, Math.max(0, Math.floor((e.clientX - box.left) * width / box.width))),
      y: Math.min(rowsOf(index) - 1, Math.max(0, Math.floor((e.clientY - box.top) * rowsOf(index) / box.height))) };
    tell();
  });
  canvas.addEventListener('keydown', (e) => {
    const step = e.shiftKey ? 8 : 1;
    const moves = { ArrowRight: [step, 0], ArrowLeft: [-step, 0], ArrowDown: [0, step], ArrowUp: [0, -step] };
    if (!moves[e.key]) return;
    e.preventDefault();
    cursor = { x: Math.min(width - 1, Math.max(0, cursor.x + moves[e.key][0])), y: Math.min(rowsOf(index) - 1, Math.max(0, cursor.y + moves[e.key][1])) };
    tell();
  });
  canvas.addEventListener('focus', tell);
}

function detail() {
  const index = state.picture;
  const picture = state.set.pictures[index];
  if (!shownIndexes(index)) return el('p', { id: 'picture-detail', className: 'muted' }, 'Reading the pictures…');
  const replaced = state.draft.pictures[index];
  const rows = picture.rows;
  const big = el('canvas', { id: 'picture-big', tabIndex: 0, role: 'img', className: 'big',
    'aria-label': `${caption(picture)} at ${state.zoom}×; the arrow keys move the pixel readout` });
  const indexes = shownIndexes(index);
  if (indexes) draw(big, indexes, width, rows);
  big.style.width = `${width * state.zoom}px`;
  big.style.height = `${rows * state.zoom}px`;
  dropTarget(big, index);
  const out = el('p', { id: 'readout', className: 'readout' }, 'Point at the picture, or give it the focus and use the arrow keys, to read a pixel.');
  readout(big, index, out);

  const zoom = el('select', { id: 'zoom' }, ...[1, 2, 3, 4, 5, 6, 7, 8].map((z) => el('option', { value: String(z), selected: z === state.zoom ? 'selected' : null }, `${z}×`)));
  zoom.value = String(state.zoom);
  zoom.addEventListener('change', () => {
    state.zoom = Number(zoom.value);
    for (const layer of [big, ...big.parentNode.querySelectorAll('canvas.labels')]) {
      layer.style.width = `${width * state.zoom}px`;
      layer.style.height = `${rows * state.zoom}px`;
    }
    big.setAttribute('aria-label', `${caption(picture)} at ${state.zoom}×; the arrow keys move the pixel readout`);
  });
  const file = el('input', { type: 'file', id: 'replace-file', accept: '.png,.bmp,image/png,image/bmp', className: 'file' });
  file.addEventListener('change', () => { if (file.files.length) offerFile(index, file.files[0]); });
  const dither = el('input', { type: 'checkbox', id: 'dither', checked: state.dither });
  dither.addEventListener('change', () => { state.dither = dither.checked; });
  const tools = el('div', { className: 'row', role: 'group', 'aria-label': `What to do with ${picture.name}` },
    el('label', { htmlFor: 'zoom' }, 'Zoom '), zoom,
    el('button', { type: 'button', id: 'export-png', onclick: () => exportPicture(index, 'png') }, 'Export PNG'),
    el('button', { type: 'button', id: 'export-bmp', onclick: () => exportPicture(index, 'bmp') }, 'Export BMP'),
    el('label', { htmlFor: 'replace-file', className: 'filelabel' }, `Replace ${picture.name} with a PNG or BMP file`), file,
    el('label', { className: 'switch' }, dither, ' Dither pictures I give'),
    el('button', { type: 'button', id: 'paint', onclick: () => paint(index) }, 'Edit in paint program'),
    replaced ? el('button', { type: 'button', id: 'put-back', onclick: () => putBack(index) }, 'Put back the car set’s picture') : null);
  const refusal = el('p', { id: 'picture-refusal', role: 'alert', className: 'bad' }, refusals[index] || '');
  const parts = [el('h2', { id: 'picture-title' }, caption(picture)), tools, refusal];
  if (replaced) parts.push(el('p', { className: 'report' }, `Replaced: ${replaced.report}`));
  if (paints[index]) parts.push(el('p', { className: 'muted' }, `Out in your paint program; ${paints[index].version} save(s) taken back so far.`));
  const wrap = el('div', { className: 'bigwrap' }, big);
  parts.push(wrap, out);
  if (replaced && state.indexes[index]) parts.push(changedPixels(index, rows));
  if (index === 14) parts.push(helmets(big, wrap));
  return el('section', { id: 'picture-detail', 'aria-labelledby': 'picture-title' }, ...parts);
}

// The pixels a replacement changed, against the car set's own picture, in red over grey.
function changedPixels(index, rows) {
  const before = state.indexes[index], after = shownIndexes(index);
  const canvas = el('canvas', { className: 'changes', role: 'img' });
  canvas.width = width;
  canvas.height = rows;
  const image = new ImageData(width, rows);
  let count = 0;
  for (let k = 0; k < width * rows; ++k) {
    const differs = before[k] !== after[k];
    count += differs;
    image.data.set(differs ? [230, 40, 40, 255] : [200, 200, 200, 255], 4 * k);
  }
  canvas.getContext('2d').putImageData(image, 0, 0);
  canvas.setAttribute('aria-label', `${count} pixels differ from the car set's picture`);
  return el('figure', {}, canvas, el('figcaption', {}, `The pixels that differ from the car set’s picture (${count}), in red`));
}

// Where each helmet lies: the textures of the installation's HELMETS1.JAM, in the drivers' order.
let helmetPlaces = null; // {game, textures}
async function loadHelmetPlaces() {
  if (!state.game || (helmetPlaces && helmetPlaces.game === state.game)) return;
  const game = state.game;
  helmetPlaces = { game, textures: null };
  try {
    const list = await api(`/api/game/jams?${query({ game })}`);
    const found = list.ok && list.body.jams.find((j) => /(^|\/)HELMETS1\.JAM$/i.test(j.name));
    if (!found) return;
    const jam = await api(`/api/game/jam?${query({ game, name: found.name })}`);
    if (jam.ok) helmetPlaces.textures = jam.body.textures;
  } catch { return; }
  if (state.picture === 14 && state.view === 'pictures') renderPictures($('view-pictures'));
}

function helmetOf(x, y) {
  const textures = helmetPlaces && helmetPlaces.textures;
  if (!textures) return '';
  const k = textures.findIndex((t) => x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height);
  const driver = k >= 0 ? state.set.drivers[k] : null;
  return driver ? `, the helmet of ${nameText(driver.name) || `driver ${k + 1}`}` : '';
}

// The helmets labelled with their drivers, over the picture and as a list.
function helmets(big, wrap) {
  loadHelmetPlaces();
  const textures = helmetPlaces && helmetPlaces.game === state.game ? helmetPlaces.textures : null;
  const names = state.set.drivers.map((d) => `${nameText(d.name) || '(no name)'}${d.team ? ` (${d.team})` : ''}`);
  if (!textures) {
    return el('section', { 'aria-labelledby': 'helmets-title' }, el('h3', { id: 'helmets-title' }, 'Whose helmet is whose'),
      el('p', { className: 'muted' }, 'The helmets lie in the picture in the order of the drivers; an installation’s HELMETS1.JAM shows where.'));
  }
  const scale = 4;
  const labels = el('canvas', { className: 'labels', 'aria-hidden': 'true' });
  labels.width = big.width * scale;
  labels.height = big.height * scale;
  const pen = labels.getContext('2d');
  pen.scale(scale, scale);
  pen.lineWidth = 0.5;
  pen.font = '5px sans-serif';
  textures.forEach((t, k) => {
    pen.strokeStyle = '#ff0';
    pen.strokeRect(t.x + 0.25, t.y + 0.25, t.width - 0.5, t.height - 0.5);
    pen.fillStyle = '#000';
    pen.fillText(`${k + 1} ${names[k] || ''}`, t.x + 1.5, t.y + 5.5);
    pen.fillStyle = '#fff';
    pen.fillText(`${k + 1} ${names[k] || ''}`, t.x + 1, t.y + 5);
  });
  labels.style.width = big.style.width;
  labels.style.height = big.style.height;
  wrap.append(labels);
  return el('section', { 'aria-labelledby': 'helmets-title' }, el('h3', { id: 'helmets-title' }, 'Whose helmet is whose'),
    el('ol', { className: 'helmets' }, ...textures.map((t, k) => el('li', {}, `${names[k] || '(no driver)'}: ${t.width} × ${t.height} at (${t.x}, ${t.y})`))));
}

function putBack(index) {
  replacePicture(index, undefined);
  say(`${state.set.pictures[index].name}: the car set’s picture is back.`);
}

export function renderPictures(panel) {
  keepFocus(panel, () => drawPictures(panel));
}

function drawPictures(panel) {
  if (!state.set) {
    panel.replaceChildren(el('p', { className: 'muted' }, 'Choose a car set in the library on the left (Tab to it, arrow keys, Enter).'));
    return;
  }
  const fix = el('input', { type: 'checkbox', id: 'green-fix', checked: state.greenFix });
  fix.addEventListener('change', async () => {
    state.greenFix = fix.checked;
    if (state.greenFix && !Object.keys(state.fixed).length) {
      try { state.fixed = (await fetchIndexes(true)).into; } catch { return; }
    }
    renderPictures(panel);
  });
  const palette = el('p', { className: 'row' }, 'The game palette for your paint program: ',
    ...[['gpl', 'GIMP (.gpl)'], ['act', 'Photoshop (.act)'], ['pal', 'Paint Shop Pro (.pal)'], ['png', 'a swatch (.png)']].map(
      ([format, label]) => el('a', { href: `/api/palette?format=${format}`, download: `GP2.${format}` }, label)));
  panel.replaceChildren(
    el('div', { className: 'row' }, el('label', { className: 'switch' }, fix, ' Show with the green fix, as -F installs them')),
    el('p', { id: 'picture-grid-hint', className: 'muted' }, 'Arrow keys move between the pictures; Enter shows one large. Drop a PNG or BMP onto a picture to replace it.'),
    grid(), palette, detail());
}

export function updatePictures(what) {
  if (what.index !== undefined || what.all) renderPictures($('view-pictures'));
}
