// VELMORA Studio's page: the application shell (library, views, actions, activity), the car set
// opened and saved, and the keyboard. It uses the JSON API of the server that serves it only.
import { state, $, el, api, post, query, say, ask, rove, shownFile, watchStudio, onStopped, Refused, keepFocus } from './core.js';
import { hasDraft, keptDraft, forgetDraft, startDraft, onDraftChange, draftPictures, undo, redo } from './draft.js';
import { renderPictures, updatePictures, loadPictures } from './pictures.js';
import { renderTeams, renderDrivers, renderSettings, updateTables } from './tables.js';
import { renderInstall, updateInstall, askInstall, stopJobs, forgetRuns } from './install.js';
import { renderJams } from './jams.js';

const views = {
  pictures: { tab: 'tab-pictures', panel: 'view-pictures', render: renderPictures, update: updatePictures },
  teams: { tab: 'tab-teams', panel: 'view-teams', render: renderTeams, update: updateTables },
  drivers: { tab: 'tab-drivers', panel: 'view-drivers', render: renderDrivers, update: updateTables },
  settings: { tab: 'tab-settings', panel: 'view-settings', render: renderSettings, update: updateTables },
  install: { tab: 'tab-install', panel: 'view-install', render: renderInstall, update: updateInstall },
  jams: { tab: 'tab-jams', panel: 'view-jams', render: renderJams, update: () => {} },
};
const order = Object.keys(views);

export function showView(name, focusTab = false) {
  state.view = name;
  for (const [key, view] of Object.entries(views)) {
    const tab = $(view.tab);
    tab.setAttribute('aria-selected', key === name ? 'true' : 'false');
    tab.tabIndex = key === name ? 0 : -1;
    $(view.panel).hidden = key !== name;
  }
  views[name].render($(views[name].panel));
  if (focusTab) $(views[name].tab).focus();
}

function setUpTabs() {
  for (const [key, view] of Object.entries(views)) {
    const tab = $(view.tab);
    tab.addEventListener('click', () => showView(key));
    tab.addEventListener('keydown', (e) => {
      const at = order.indexOf(key);
      const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: order.length - 1 }[e.key];
      if (to === undefined) return;
      e.preventDefault();
      showView(order[(to + order.length) % order.length], true);
    });
    $(view.panel).tabIndex = 0;
  }
}

// ---- the header ------------------------------------------------------------------------------

function renderHeader() {
  $('open-name').textContent = state.path ? shownFile(state.path) : 'No car set open';
  $('open-name').title = state.path || '';
  $('unsaved').hidden = !hasDraft();
  const open = !!state.set;
  $('save').disabled = !open || !hasDraft();
  $('save-as').disabled = !open;
  $('install-top').disabled = !open;
  $('undo').disabled = !state.undo.length;
  $('redo').disabled = !state.redo.length;
  document.title = state.path ? `${hasDraft() ? '• ' : ''}${shownFile(state.path)} – VELMORA Studio` : 'VELMORA Studio';
}

// ---- the library -----------------------------------------------------------------------------

function listbox(list, items, chosen, onChoose) {
  list.replaceChildren(...items);
  if (!items.length) return;
  let current = Math.max(0, items.findIndex((item) => item.getAttribute('aria-selected') === 'true'));
  const move = rove(items, current, (to) => { current = to; });
  list.onkeydown = (e) => {
    const to = { ArrowDown: current + 1, ArrowUp: current - 1, Home: 0, End: items.length - 1 }[e.key];
    if (to !== undefined) { e.preventDefault(); move(to); return; }
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); onChoose(items[current].dataset.path); }
  };
  items.forEach((item, k) => item.addEventListener('click', () => { current = k; move(k); onChoose(item.dataset.path); }));
}

export async function loadLibrary() {
  const { ok, body } = await api('/api/library');
  if (!ok) { say(`The library could not be read: ${body ? body.error : 'no answer'}`, 'bad'); return; }
  state.library = body;
  if (!state.game && body.installations.length) state.game = body.installations[0].path;
  renderLibrary();
  // What each installation holds, told as its status says it.
  for (const game of body.installations) {
    api(`/api/status?${query({ game: game.path })}`).then(({ ok, body: status }) => {
      if (!ok) return;
      state.holds[game.path] = status.installed ? `holds ${shownFile(status.installed.car_set)} (run ${status.installed.number})` : 'as before velmora';
      renderLibrary();
    }).catch(() => {});
  }
}

function renderLibrary() {
  keepFocus($('library'), drawLibrary);
}

function drawLibrary() {
  const body = state.library;
  if (!body) return;
  const sets = body.car_sets.map((set, k) => {
    const facts = [`version ${set.form}`, set.tyres ? 'with tyres' : 'no tyres', set.game_settings ? 'with settings' : 'no settings'];
    if (set.damage) facts.push(set.damage);
    const thumb = el('img', { alt: '', className: 'thumb', src: `/api/carset/picture?${query({ path: set.path, index: 0, fix: 0 })}` });
    thumb.addEventListener('error', () => thumb.remove());
    const item = el('li', { role: 'option', id: `set-${k}`, 'aria-selected': set.path === state.path ? 'true' : 'false', title: set.path },
      thumb, el('span', { className: 'name' }, set.name), el('small', {}, facts.join(', ')));
    item.dataset.path = set.path;
    return item;
  });
  listbox($('car-sets'), sets, state.path, (path) => openCarSet(path));
  const games = body.installations.map((game, k) => {
    const holds = state.holds[game.path];
    const item = el('li', { role: 'option', id: `game-${k}`, 'aria-selected': game.path === state.game ? 'true' : 'false', title: game.path },
      el('span', { className: 'name' }, shownFile(game.path) || game.path),
      el('small', {}, `GP2.EXE ${game.version}; ${holds ? `${holds}; ` : ''}${game.path}`));
    item.dataset.path = game.path;
    return item;
  });
  listbox($('games'), games, state.game, (path) => {
    state.game = path;
    renderLibrary();
    $('games').querySelector('[aria-selected="true"]').focus();
    showView(state.view === 'jams' ? 'jams' : 'install');
  });
  $('library-note').textContent = [
    body.car_sets.length ? '' : 'No car set found.',
    body.installations.length ? '' : 'No GP2 installation found.',
    `Looked in ${body.folders.join(', ')}${body.complete ? '' : ' (not every folder: there were too many names)'}.`,
  ].filter(Boolean).join(' ');
}

// ---- opening and saving -----------------------------------------------------------------------

// What to do with the draft before it goes: 'saved', 'discard' or 'cancel'.
async function settleDraft(what) {
  if (!hasDraft()) return 'discard';
  const choice = await ask({
    title: 'Unsaved edits',
    text: `${shownFile(state.path)} has edits that are not saved. ${what}`,
    choices: [{ label: 'Save them…', value: 'save' }, { label: 'Discard them', value: 'discard' }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
  });
  if (choice === 'save') return (await saveAs()) ? 'saved' : 'cancel';
  if (choice === 'discard') forgetDraft();
  return choice;
}

export async function openCarSet(path, { quiet = false } = {}) {
  if (state.set && path !== state.path) {
    const settled = await settleDraft(`Open ${shownFile(path)} all the same?`);
    if (settled === 'cancel') { renderLibrary(); return false; }
  }
  performance.clearMarks('carset-open');
  performance.mark('carset-open');
  let answer;
  try {
    answer = await api(`/api/carset?${query({ path })}`);
  } catch { return false; }
  if (!answer.ok) {
    say(`${shownFile(path)} could not be opened: ${answer.body ? answer.body.error : 'no answer'}`, 'bad');
    return false;
  }
  Object.assign(state, { set: answer.body, path, hash: null, indexes: {}, fixed: {}, derived: null, picture: 0 });
  forgetRuns();
  state.saveTarget = path.replace(/(\.[^./\\]*)?$/, '-EDITED$1');
  startDraft();
  renderLibrary();
  renderHeader();
  const drawn = loadPictures().then(() => {
    performance.measure('carset-pictures-drawn', 'carset-open');
  });
  showView(state.view === 'install' || state.view === 'jams' ? 'pictures' : state.view);
  await drawn;
  if (!quiet) say(`Opened ${path}${answer.body.damage ? `: ${answer.body.damage}` : ''}.`);
  const kept = keptDraft(path, state.hash);
  if (kept) {
    const choice = await ask({
      title: 'Edits kept from before',
      text: `The browser kept unsaved edits of ${shownFile(path)} from ${new Date(kept.saved).toLocaleString()}: ` +
        `${Object.keys(kept.draft.edits).length} field(s) and ${Object.keys(kept.draft.pictures).length} picture(s).`,
      choices: [{ label: 'Take them back', value: 'restore' }, { label: 'Discard them', value: 'discard' }],
      safe: 'restore',
    });
    if (choice === 'restore') { startDraft(kept.draft); say(`The unsaved edits of ${shownFile(path)} are back.`); } else forgetDraft(path, state.hash);
  }
  return true;
}

function gameFolderOf(path) {
  const games = state.library ? state.library.installations.map((g) => g.path) : [];
  const norm = (p) => p.replace(/[\\/]+$/, '');
  return games.find((g) => path === norm(g) || path.startsWith(`${norm(g)}/`) || path.startsWith(`${norm(g)}\\`));
}

// Saves the draft as a new car set; true when written. The question "exists, replace it?" is
// bound to the path it was asked about: a change of the path withdraws it.
export async function saveAs(target = null) {
  const input = el('input', { id: 'save-path', type: 'text', value: target || state.saveTarget, className: 'path', 'aria-describedby': 'save-why' });
  const why = el('p', { id: 'save-why', className: 'bad' });
  const replace = el('div', { id: 'save-replace', hidden: true, role: 'group', 'aria-labelledby': 'save-replace-text' },
    el('p', { id: 'save-replace-text' }), el('button', { type: 'button', id: 'save-replace-button' }, 'Replace it'));
  let asked = null;
  input.addEventListener('input', () => {
    if (asked !== null && input.value !== asked) { asked = null; replace.hidden = true; why.textContent = ''; }
    input.removeAttribute('aria-invalid');
  });
  const body = el('div', {}, el('label', { htmlFor: 'save-path' }, 'The new car set’s file'), input, why, replace);
  let written = null;
  const attempt = async (overwrite, finish) => {
    const out = input.value.trim();
    why.textContent = '';
    if (!out) { why.textContent = 'Give the file to write.'; input.setAttribute('aria-invalid', 'true'); return; }
    const game = gameFolderOf(out);
    if (game) {
      why.textContent = `${out} lies in the GP2 installation ${game}: car sets are saved outside it.`;
      input.setAttribute('aria-invalid', 'true');
      return;
    }
    if (overwrite && asked !== out) return;
    let answer;
    try {
      answer = await post('/api/carset/save', { path: state.path, edits: state.draft.edits, pictures: draftPictures(), out, overwrite });
    } catch { finish('cancel'); return; }
    if (answer.status === 200 && answer.body.confirm) {
      asked = out;
      replace.querySelector('p').textContent = `${out} exists. Replace it?`;
      replace.hidden = false;
      replace.querySelector('button').focus();
      return;
    }
    if (answer.status !== 200) {
      const errors = answer.body && answer.body.errors ? Object.entries(answer.body.errors).map(([k, v]) => `${k}: ${v}`).join('; ') : '';
      why.textContent = `Not saved: ${answer.body ? answer.body.error : 'no answer'}${errors ? ` (${errors})` : ''}`;
      input.setAttribute('aria-invalid', 'true');
      return;
    }
    written = answer.body.written;
    finish('saved');
  };
  const choice = await ask({
    title: 'Save as a new car set',
    text: `The edits of ${shownFile(state.path)} are written into a new car set; ${shownFile(state.path)} stays as it is.`,
    choices: [{ label: 'Save', value: 'go', act: (finish) => attempt(false, finish) }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
    body,
    bind: (finish) => {
      input.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); attempt(false, finish); } });
      replace.querySelector('button').addEventListener('click', () => attempt(true, finish));
    },
  });
  if (choice !== 'saved' || !written) return false;
  say(`Saved as ${written}.`, 'ok');
  forgetDraft();
  state.draft = { edits: {}, pictures: {} };
  await loadLibrary();
  // The page shows what was saved: the new file, opened.
  const listed = state.library.car_sets.find((s) => s.path === written || written.endsWith(s.path.replace(/^\.[\\/]/, '')));
  await openCarSet(listed ? listed.path : written, { quiet: true });
  return true;
}

// ---- the keyboard ------------------------------------------------------------------------------

function inTextField(target) {
  return target && (target.tagName === 'TEXTAREA' || (target.tagName === 'INPUT' && !['checkbox', 'radio', 'button'].includes(target.type)) || target.isContentEditable);
}

function setUpKeys() {
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || $('ask').open) return;
    const key = e.key.toLowerCase();
    if (inTextField(e.target)) return;
    if (key === 'z' && !e.shiftKey) { e.preventDefault(); undo(); } else if (key === 'y' || (key === 'z' && e.shiftKey)) { e.preventDefault(); redo(); }
  });
}

window.addEventListener('DOMContentLoaded', async () => {
  setUpTabs();
  setUpKeys();
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('save').addEventListener('click', () => saveAs());
  $('save-as').addEventListener('click', () => saveAs());
  $('install-top').addEventListener('click', () => { showView('install'); askInstall(false); });
  onDraftChange((what) => {
    renderHeader();
    if (what.all) views[state.view].render($(views[state.view].panel));
    else views[state.view].update(what);
  });
  onStopped(() => {
    stopJobs();
    for (const button of document.querySelectorAll('button')) button.disabled = true;
    if ($('ask').open) $('ask').close();
  });
  window.addEventListener('beforeunload', (e) => {
    if (hasDraft() && !state.stopped) { e.preventDefault(); e.returnValue = ''; }
  });
  watchStudio();
  renderHeader();
  showView('pictures');
  try {
    await loadLibrary();
  } catch (e) {
    if (!(e instanceof Refused)) throw e;
    return;
  }
  // A car set dropped onto velmora.exe comes in the address's fragment, opened once.
  if (location.hash.startsWith('#open=')) {
    const wanted = decodeURIComponent(location.hash.slice(6));
    history.replaceState(null, '', location.pathname);
    const set = state.library.car_sets.find((s) => s.path === wanted);
    if (set) openCarSet(set.path);
  }
});

export { renderHeader, renderLibrary };
