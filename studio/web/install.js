// The Install and history view: the installation's status, the dry run and the install of what is
// on screen (the draft built in memory when there is one), the undo and the restore of the
// original, each asked first, and the history as a table with "undo to here".
import { state, $, el, api, post, query, say, ask, shownFile, keepFocus } from './core.js';
import { hasDraft, draftPictures } from './draft.js';
import { draw, shownIndexes } from './pictures.js';
import { loadLibrary } from './app.js';

const optionNames = [
  ['no_data', 'Leave the team and driver data out', '-D'], ['no_cars', 'Leave the cars out', '-C'],
  ['no_helmets', 'Leave the helmets out', '-H'], ['no_tyres', 'Leave the tyres out', '-T'],
  ['no_settings', 'Leave the game settings out', '-G'], ['fix_greens', 'Fix the greens', '-F'],
];
const options = {};
const running = state.jobs;
let lastChanges = [];
let lastPictures = []; // the pictures the last dry run would write, by index

function gameName() { return state.game || 'no installation'; }

function withDraft() { return hasDraft() ? ' with your unsaved edits' : ''; }

// Follows a job's events into the activity area until it ends or the Studio stops.
function follow(id, what) {
  const line = say(`Working: ${what}…`, 'working');
  return new Promise((resolve) => {
    const source = new EventSource(`/api/jobs/${id}/events`);
    running.set(id, { source, line, resolve });
    const changes = [];
    const pictures = [];
    source.addEventListener('line', (e) => {
      const event = JSON.parse(e.data);
      const m = /^ {2}(.+?): (.*) -> (.*)$/.exec(event.text);
      if (event.stream === 'out' && m) changes.push(m.slice(1));
      else say(event.text, 'job');
    });
    source.addEventListener('file', (e) => {
      const event = JSON.parse(e.data);
      say(`${event.file}: ${event.outcome}`, 'job');
      const jam = /([^\\/]+)\.jam$/i.exec(event.file);
      const picture = jam && state.set && state.set.pictures.find((p) => p.name === jam[1].toUpperCase());
      if (event.outcome === 'would patch' && picture) pictures.push(picture.index);
    });
    source.addEventListener('done', (e) => {
      source.close();
      running.delete(id);
      const done = JSON.parse(e.data);
      line.textContent = `${what}: ${done.verdict}`;
      line.className = done.ok ? 'ok' : 'bad';
      lastChanges = changes;
      lastPictures = pictures;
      resolve(done);
    });
    source.onerror = () => {
      if (!running.has(id)) return;
      // The stream ends with its job; an error before "done" is a Studio that went away.
      setTimeout(() => { if (running.has(id)) api('/api/hello').catch(() => {}); }, 200);
    };
  });
}

// What the last dry run found belongs to the car set it ran on.
export function forgetRuns() {
  lastChanges = [];
  lastPictures = [];
}

// Nothing stays "Working" once the Studio has stopped.
export function stopJobs() {
  for (const [, job] of running) {
    job.source.close();
    job.line.textContent = job.line.textContent.replace(/^Working: (.*)…$/, '$1: not finished, the Studio stopped.');
    job.line.className = 'bad';
    job.resolve({ ok: false, verdict: 'the Studio stopped' });
  }
  running.clear();
}

async function start(route, request, what) {
  let answer;
  try { answer = await post(route, request); } catch { return null; }
  if (answer.status !== 202) {
    const errors = answer.body && answer.body.errors ? ` (${Object.entries(answer.body.errors).map(([k, v]) => `${k}: ${v}`).join('; ')})` : '';
    say(`${what}: not started: ${answer.body ? answer.body.error : 'no answer'}${errors}`, 'bad');
    return null;
  }
  const done = await follow(answer.body.job, what);
  renderInstall($('view-install'));
  // What the installation holds now, in the library too.
  if (!request.dry_run) loadLibrary().catch(() => {});
  return done;
}

function installRequest(dryRun) {
  const request = { car_set: state.path, game: state.game, dry_run: dryRun, options: { ...options } };
  if (!hasDraft()) return ['/api/install', request];
  return ['/api/install/draft', { ...request, edits: state.draft.edits, pictures: draftPictures() }];
}

export async function dryRun() {
  if (!state.set || !state.game) return;
  const [route, request] = installRequest(true);
  lastChanges = [];
  lastPictures = [];
  await start(route, request, `Dry run of ${shownFile(state.path)}${withDraft()} on ${gameName()}`);
}

export async function askInstall() {
  if (!state.set) return;
  if (!state.game) { say('No GP2 installation was found to install into.', 'bad'); return; }
  const picked = optionNames.filter(([k]) => options[k]).map(([, words]) => words.toLowerCase());
  const choice = await ask({
    title: 'Install into the game?',
    text: `Install ${shownFile(state.path)}${withDraft()} into the GP2 installation ${state.game}? ` +
      `This writes GP2.EXE, F1GSTATE.SAV and the JAM files under GAMEJAMS${picked.length ? ` (${picked.join(', ')})` : ''}; ` +
      'velmora keeps what it replaces, so the run can be undone.',
    choices: [{ label: 'Install', value: 'install' }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
  });
  if (choice !== 'install') return;
  const [route, request] = installRequest(false);
  await start(route, request, `Install of ${shownFile(state.path)}${withDraft()} into ${gameName()}`);
}

async function askRestore(original, times = 1, runs = '') {
  if (!state.game) return;
  const text = original
    ? `Put back the files of ${state.game} as they were before velmora first changed them? Every run is undone.`
    : times > 1 ? `Undo ${runs} in ${state.game}, newest first? Each run's files are put back as they were before it.`
      : `Undo the last run in ${state.game}? Its files are put back as they were before it.`;
  const choice = await ask({
    title: original ? 'Restore the original game files?' : 'Undo runs?',
    text,
    choices: [{ label: original ? 'Restore the original' : 'Undo', value: 'go' }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
  });
  if (choice !== 'go') return;
  for (let k = 0; k < times; ++k) {
    const done = await start('/api/restore', { game: state.game, original }, original ? `Restore of the original files of ${gameName()}` : `Undo of the last run in ${gameName()}`);
    if (!done || !done.ok) break;
  }
}

async function captureAsCarSet() {
  const input = el('input', { id: 'capture-path', type: 'text', className: 'path', value: `${state.game.replace(/[\\/]+$/, '')}-INSTALLED.GP2` });
  const body = el('div', {}, el('label', { htmlFor: 'capture-path' }, 'The car set to write'), input);
  const choice = await ask({
    title: 'Save the installation as a car set',
    text: `What ${state.game} holds now (its teams, drivers, settings and pictures) is written as a new car set.`,
    choices: [{ label: 'Save', value: 'go' }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
    body,
  });
  if (choice !== 'go') return;
  let answer;
  try { answer = await post('/api/capture', { game: state.game, out: input.value.trim() }); } catch { return; }
  if (answer.status === 404 && answer.body && /route/.test(answer.body.error)) { say('This Studio cannot save an installation as a car set yet.', 'bad'); return; }
  if (answer.status === 202 && answer.body.job) { await follow(answer.body.job, `Saving ${state.game} as a car set`); return; }
  if (!answer.ok) { say(`Not saved: ${answer.body ? answer.body.error : 'no answer'}`, 'bad'); return; }
  say(`Saved ${state.game} as ${answer.body.written || input.value}.`, 'ok');
}

function matchWords(match, first) {
  if (match === 'as_left') return 'every file as the run left it';
  if (match === 'changed') return `changed since${first ? ` (first: ${first})` : ''}`;
  return 'not known';
}

function optionWords(text) {
  if (!text) return 'everything';
  const letters = { D: 'no data', C: 'no cars', H: 'no helmets', T: 'no tyres', G: 'no settings', F: 'greens fixed', n: 'no backup' };
  return text.split(/\s+/).filter(Boolean).map((o) => letters[o.replace(/^-/, '')] || o).join(', ');
}

async function statusAndHistory(box) {
  if (!state.game) { box.replaceChildren(el('p', { className: 'muted' }, 'No GP2 installation found.')); return; }
  let status, history;
  try {
    [status, history] = await Promise.all([api(`/api/status?${query({ game: state.game })}`), api(`/api/history?${query({ game: state.game })}`)]);
  } catch { return; }
  const parts = [];
  if (status.ok) {
    const s = status.body;
    parts.push(el('p', { id: 'install-status' }, s.installed
      ? `Installed: run ${s.installed.number}, ${s.installed.car_set} on ${s.installed.time}; ${matchWords(s.match, s.first_changed)}.`
      : `As before velmora${s.original ? ', its original files kept' : ''}; ${matchWords(s.match, s.first_changed)}.`));
  } else {
    parts.push(el('p', { className: 'bad' }, `The status could not be read: ${status.body ? status.body.error : 'no answer'}`));
  }
  parts.push(el('h3', { id: 'history-title' }, 'History'));
  if (history.ok && history.body.runs.length) {
    const runs = history.body.runs;
    const table = el('table', { id: 'history', 'aria-labelledby': 'history-title' },
      el('thead', {}, el('tr', {}, ...['Run', 'Time', 'Car set', 'Options', 'Files', 'Matches', ''].map((h) =>
        el('th', { scope: 'col' }, h || el('span', { className: 'sr' }, 'Undo'))))));
    const tbody = el('tbody');
    runs.forEach((run, k) => {
      const newer = runs.slice(0, k + 1).map((r) => r.number);
      const undoTo = el('button', { type: 'button', onclick: () => askRestore(false, k + 1, `runs ${newer.join(', ')}`.replace(/^runs (\d+)$/, 'run $1')) }, `Undo to here (run ${run.number})`);
      tbody.append(el('tr', {}, el('th', { scope: 'row' }, String(run.number)), el('td', {}, run.time), el('td', {}, run.car_set),
        el('td', {}, optionWords(run.options)), el('td', {}, `${run.files.length} file${run.files.length === 1 ? '' : 's'}`),
        el('td', {}, matchWords(run.match, run.first_changed)), el('td', {}, undoTo)));
    });
    table.append(tbody);
    parts.push(table);
  } else {
    parts.push(el('p', { className: 'muted' }, history.ok ? 'No run of velmora is recorded here.' : `The history could not be read: ${history.body ? history.body.error : 'no answer'}`));
  }
  box.replaceChildren(...parts);
}

export function renderInstall(panel) {
  keepFocus(panel, () => drawInstall(panel));
}

function drawInstall(panel) {
  const select = el('select', { id: 'install-game' }, ...(state.library ? state.library.installations : []).map((g) =>
    el('option', { value: g.path, selected: g.path === state.game ? 'selected' : null }, `${g.path} (GP2.EXE ${g.version})`)));
  select.value = state.game || '';
  select.addEventListener('change', () => { state.game = select.value; renderInstall(panel); $('install-game').focus(); });
  const boxes = optionNames.map(([key, words, letter]) => {
    const box = el('input', { type: 'checkbox', id: `option-${key}`, checked: !!options[key] });
    box.addEventListener('change', () => { options[key] = box.checked; });
    return el('label', { className: 'switch' }, box, ` ${words} `, el('small', { className: 'key' }, letter));
  });
  const open = !!state.set;
  const what = open ? `${shownFile(state.path)}${withDraft()}` : 'no car set open';
  const changes = lastChanges.length ? el('table', { id: 'changes', 'aria-label': 'What the dry run would change' },
    el('thead', {}, el('tr', {}, ...['What', 'Installed', 'From the car set'].map((h) => el('th', { scope: 'col' }, h)))),
    el('tbody', {}, ...lastChanges.map((row) => el('tr', {}, ...row.map((c) => el('td', {}, c)))))) : null;
  const pairs = lastPictures.length && state.set ? el('section', { 'aria-labelledby': 'pairs-title' },
    el('h3', { id: 'pairs-title' }, 'Each picture the run would write: as installed, then from the car set'),
    el('div', { className: 'pairs' }, ...lastPictures.map((index) => {
      const picture = state.set.pictures[index];
      const now = el('canvas', { role: 'img', 'aria-label': `${picture.name} from the car set` });
      if (shownIndexes(index)) draw(now, shownIndexes(index), 256, picture.rows);
      const old = el('img', { alt: `${picture.name} as installed`, src: `/api/game/picture?${query({ game: state.game, index })}` });
      old.addEventListener('error', () => old.replaceWith(el('p', { className: 'muted' }, `${picture.name}: the installed JAM could not be read`)));
      return el('figure', {}, old, now, el('figcaption', {}, picture.name));
    }))) : null;
  const box = el('div', { id: 'status-box' }, el('p', { className: 'muted' }, 'Reading the installation…'));
  panel.replaceChildren(
    el('div', { className: 'row' }, el('label', { htmlFor: 'install-game' }, 'Installation '), select),
    el('h3', {}, `What to install: ${what}`),
    el('fieldset', {}, el('legend', {}, 'Options'), ...boxes),
    el('div', { className: 'row', role: 'group', 'aria-label': 'Runs' },
      el('button', { type: 'button', id: 'dry-run', disabled: !open || !state.game, onclick: dryRun }, 'Dry run'),
      el('button', { type: 'button', id: 'install', disabled: !open || !state.game, onclick: () => askInstall() }, 'Install…'),
      el('button', { type: 'button', id: 'restore', disabled: !state.game, onclick: () => askRestore(false) }, 'Undo the last run…'),
      el('button', { type: 'button', id: 'restore-original', disabled: !state.game, onclick: () => askRestore(true) }, 'Restore the original…'),
      el('button', { type: 'button', id: 'capture', disabled: !state.game, onclick: captureAsCarSet }, 'Save as a car set…')),
    ...(changes ? [changes] : []), ...(pairs ? [pairs] : []), el('h3', {}, 'The installation'), box);
  statusAndHistory(box);
}

export function updateInstall() {
  // The words "with your unsaved edits" follow the draft.
  if (state.view === 'install') {
    const heading = document.querySelector('#view-install h3');
    if (heading) heading.textContent = `What to install: ${state.set ? `${shownFile(state.path)}${withDraft()}` : 'no car set open'}`;
  }
}
