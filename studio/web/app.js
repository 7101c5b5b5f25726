// VELMORA Studio's page: it uses the JSON API of the server that serves it, nothing else.
const $ = (id) => document.getElementById(id);
const state = { set: null, path: null, edits: {}, pictures: {}, undo: [], redo: [], games: [] };

async function api(path, options = {}) {
  const response = await fetch(path, options);
  const type = response.headers.get('Content-Type') || '';
  const body = type.startsWith('application/json') ? await response.json() : null;
  return { status: response.status, ok: response.ok, body };
}
const post = (path, json) => api(path, {
  method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(json) });

function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  for (const child of children) node.append(child);
  return node;
}

function pictureUrl(path, index, fix) {
  return `/api/carset/picture?path=${encodeURIComponent(path)}&index=${index}&fix=${fix ? 1 : 0}`;
}

async function loadLibrary() {
  const { ok, body } = await api('/api/library');
  const sets = $('car-sets'), games = $('games');
  sets.replaceChildren();
  games.replaceChildren();
  if (!ok) { sets.append(el('li', { className: 'error', textContent: body ? body.error : 'no answer' })); return; }
  for (const set of body.car_sets) {
    const facts = [`form ${set.form}`, set.tyres ? 'tyres' : 'no tyres',
      set.game_settings ? 'settings' : 'no settings'];
    const item = el('li', { title: set.path },
      el('img', { src: pictureUrl(set.path, 0, false), alt: '' }),
      el('span', {}, set.name, el('small', { textContent: facts.join(', ') })));
    if (set.damage) item.append(el('small', { className: 'error', textContent: set.damage }));
    item.dataset.path = set.path;
    item.addEventListener('click', () => openCarSet(set.path, item));
    sets.append(item);
  }
  if (!body.car_sets.length) sets.append(el('li', { className: 'muted', textContent: 'none found' }));
  state.games = body.installations;
  const select = $('game');
  select.replaceChildren();
  for (const game of body.installations) {
    games.append(el('li', { title: game.path }, el('span', {}, game.path,
      el('small', { textContent: `GP2.EXE ${game.version}` }))));
    select.append(el('option', { value: game.path, textContent: `${game.path} (${game.version})` }));
  }
  if (!body.installations.length) games.append(el('li', { className: 'muted', textContent: 'none found' }));
  // A car set dropped onto velmora.exe comes in the address's fragment, opened once.
  if (location.hash.startsWith('#open=')) {
    const wanted = decodeURIComponent(location.hash.slice(6));
    history.replaceState(null, '', location.pathname);
    const set = body.car_sets.find((s) => s.path === wanted);
    if (set) openCarSet(set.path, sets.querySelector(`li[data-path="${CSS.escape(set.path)}"]`));
  }
}

// The value of an input as the field takes it: a number, a list of numbers, a hex record, text.
function valueOf(input) {
  const text = input.value;
  if (input.dataset.kind === 'number') return /^-?\d+$/.test(text.trim()) ? Number(text.trim()) : text;
  if (input.dataset.kind === 'list') {
    const parts = text.split(',').map((s) => s.trim());
    return parts.every((p) => /^\d+$/.test(p)) ? parts.map(Number) : text;
  }
  // A name shown as its bytes stays bytes while it reads as such; typed text makes it a name.
  if (input.dataset.kind === 'hex' && /^([0-9A-Fa-f]{2} )*[0-9A-Fa-f]{2}$/.test(text.trim())) return { hex: text.trim() };
  return text;
}
function showValue(value) {
  if (Array.isArray(value)) return value.join(', ');
  if (value && typeof value === 'object') return value.hex;
  return String(value);
}
function kindOf(value) {
  if (Array.isArray(value)) return 'list';
  if (value && typeof value === 'object') return 'hex';
  return typeof value === 'number' ? 'number' : 'text';
}

function fieldInput(key) {
  const original = state.set.fields[key];
  const current = key in state.edits ? state.edits[key] : original;
  const input = el('input', { value: showValue(current) });
  input.dataset.key = key;
  input.dataset.kind = kindOf(original);
  if (input.dataset.kind === 'text' || input.dataset.kind === 'hex') input.className = 'name';
  input.setAttribute('aria-label', key);
  input.addEventListener('change', () => edit(key, valueOf(input)));
  input.addEventListener('input', () => scheduleCheck(key, valueOf(input)));
  const cell = el('td', {}, input, el('span', { className: 'err' }));
  cell.dataset.for = key;
  return cell;
}

function table(id, heads, rows) {
  const t = $(id);
  t.replaceChildren(el('tr', {}, ...heads.map((h) => el('th', { textContent: h }))));
  for (const row of rows) t.append(el('tr', {}, ...row));
}

function renderTables() {
  const set = state.set;
  const teamKeys = ['TeamName', 'EngineName', 'CarNumberA', 'CarNumberB', 'RPower', 'QPower', 'Fail',
    'NoseCone', 'PitPos', 'ZeroFlagA', 'ZeroFlagB', 'TopBitFlagA', 'TopBitFlagB', 'Cockpit', 'PitCrew'];
  const teams = [];
  for (let i = 0; `Teams[${i}].TeamName` in set.fields; ++i) {
    const jam = i < set.teams.length ? set.teams[i].jam : '(never installed)';
    teams.push([el('td', { textContent: i }), el('td', { textContent: jam }),
      ...teamKeys.map((k) => fieldInput(`Teams[${i}].${k}`))]);
  }
  table('teams', ['Slot', 'JAM', ...teamKeys], teams);
  const driverKeys = ['Name', 'QGripA', 'QGripB', 'GRange'];
  table('drivers', ['Slot', 'Team', 'Car', ...driverKeys], set.drivers.map((d) => [
    el('td', { textContent: d.slot }), el('td', { textContent: d.team || `(slot ${d.team_slot})` }),
    el('td', { textContent: d.car_number }), ...driverKeys.map((k) => fieldInput(`Drivers[${d.slot}].${k}`))]));
  const settings = set.settings || [];
  table('settings', ['Entry', 'Name', 'Meaning', 'Value', 'The install writes'], [
    [el('td', { textContent: '-' }), el('td', { textContent: 'DriverZero' }),
      el('td', { textContent: 'the driver-zero flag' }), fieldInput('CarSet.DriverZero'), el('td', {})],
    ...settings.map((s) => [el('td', { textContent: s.entry }), el('td', { textContent: s.key }),
      el('td', { textContent: s.meaning }), fieldInput(`Settings.${s.key}`),
      el('td', { textContent: `${s.file}: ${s.writes}` })])]);
}

// Every picture of the car set in one answer, kept while the car set and the switch stay.
async function sheetPictures(fix) {
  const key = `${state.path}|${fix}`;
  if (state.sheet && state.sheet.key === key) return state.sheet.bmps;
  const { ok, body } = await api(`/api/carset/pictures?path=${encodeURIComponent(state.path)}&fix=${fix ? 1 : 0}`);
  const bmps = {};
  if (ok) for (const p of body.pictures) bmps[p.index] = p.bmp;
  state.sheet = { key, bmps };
  return bmps;
}

async function renderSheet() {
  const sheet = $('sheet');
  const fix = $('fix-greens').checked;
  const bmps = await sheetPictures(fix);
  sheet.replaceChildren();
  const loads = [];
  for (const picture of state.set.pictures) {
    const replaced = state.pictures[picture.index];
    const img = el('img', { alt: picture.name });
    loads.push(new Promise((resolve) => { img.onload = resolve; img.onerror = resolve; }));
    const bmp = replaced ? replaced.bmp : bmps[picture.index];
    img.src = bmp ? `data:image/bmp;base64,${bmp}` : pictureUrl(state.path, picture.index, fix);
    const caption = el('figcaption', { textContent: captionOf(picture) });
    const figure = el('figure', { className: replaced ? 'replaced' : '' }, img, caption);
    if (replaced && replaced.report) figure.append(el('small', { className: 'report', textContent: replaced.report }));
    figure.dataset.index = picture.index;
    img.addEventListener('click', () => showBig(img.src, caption.textContent));
    figure.addEventListener('dragover', (e) => { e.preventDefault(); figure.classList.add('over'); });
    figure.addEventListener('dragleave', () => figure.classList.remove('over'));
    figure.addEventListener('drop', (e) => {
      e.preventDefault();
      figure.classList.remove('over');
      if (e.dataTransfer.files.length) dropPicture(picture.index, e.dataTransfer.files[0]);
    });
    sheet.append(figure);
  }
  return Promise.all(loads);
}

function captionOf(picture) {
  const team = picture.index < state.set.teams.length ? state.set.teams[picture.index] : null;
  const name = team ? (team.team_name.text ?? team.team_name.hex) : '';
  return name ? `${picture.name} – ${name}` : picture.name;
}

function showBig(src, name) {
  $('big-img').src = src;
  $('big-name').textContent = name;
  $('big').showModal();
}

async function openCarSet(path, item) {
  performance.clearMarks('carset-open');
  performance.mark('carset-open');
  for (const li of document.querySelectorAll('#car-sets li')) li.classList.toggle('chosen', li === item);
  const { ok, body } = await api(`/api/carset?path=${encodeURIComponent(path)}`);
  if (!ok) { $('welcome').textContent = body ? body.error : 'no answer'; return; }
  Object.assign(state, { set: body, path, edits: {}, pictures: {}, undo: [], redo: [] });
  $('welcome').hidden = true;
  $('carset').hidden = false;
  $('carset-title').textContent = path;
  $('carset-facts').textContent = `A version ${body.form} car set, ${body.tyres ? 'with' : 'without'} tyres, ` +
    `${body.game_settings ? 'with' : 'without'} game settings; its trailer ${body.trailer_valid ? 'is valid' : 'does not match'}.`;
  $('carset-damage').hidden = !body.damage;
  $('carset-damage').textContent = body.damage || '';
  $('save-out').value = path.replace(/(\.[^./\\]*)?$/, '-EDITED$1');
  $('save-status').textContent = '';
  $('verdict').textContent = '';
  $('log').textContent = '';
  performance.measure('carset-data', 'carset-open');
  renderTables();
  performance.measure('carset-tables', 'carset-open');
  await renderSheet();
  performance.measure('carset-shown', 'carset-open');
  updateButtons();
}

// Every change goes through here, so that it can be undone.
function edit(key, value) {
  const before = key in state.edits ? state.edits[key] : undefined;
  apply(key, value);
  state.undo.push({ key, before, after: value });
  state.redo = [];
  updateButtons();
}
function apply(key, value) {
  if (key.startsWith('picture:')) {
    const index = key.slice(8);
    if (value === undefined) delete state.pictures[index]; else state.pictures[index] = value;
    renderSheet();
  } else {
    if (value === undefined || JSON.stringify(value) === JSON.stringify(state.set.fields[key])) delete state.edits[key];
    else state.edits[key] = value;
    const input = document.querySelector(`input[data-key="${CSS.escape(key)}"]`);
    if (input) {
      input.value = showValue(key in state.edits ? state.edits[key] : state.set.fields[key]);
      input.classList.toggle('changed', key in state.edits);
    }
    check();
  }
}
function step(from, to, forward) {
  const action = from.pop();
  if (!action) return;
  apply(action.key, forward ? action.after : action.before);
  to.push(action);
  updateButtons();
}
function updateButtons() {
  $('undo').disabled = !state.undo.length;
  $('redo').disabled = !state.redo.length;
}

let checkTimer = null;
function scheduleCheck(key, value) {
  clearTimeout(checkTimer);
  checkTimer = setTimeout(() => check({ [key]: value }), 120);
}
async function check(extra = {}) {
  if (!state.set) return true;
  const edits = { ...state.edits, ...extra };
  const { ok, body } = await post('/api/carset/check', { path: state.path, edits });
  if (!ok) return false;
  for (const cell of document.querySelectorAll('td[data-for]')) {
    const why = body.errors[cell.dataset.for] || '';
    cell.querySelector('.err').textContent = why;
    cell.querySelector('input').classList.toggle('bad', !!why);
  }
  return body.ok;
}

async function dropPicture(index, file) {
  performance.clearMarks('picture-drop');
  performance.mark('picture-drop');
  const bytes = new Uint8Array(await file.arrayBuffer());
  const { ok, body } = await api(`/api/picture/preview?index=${index}`, {
    method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes });
  if (!ok) { $('save-status').textContent = `${file.name}: ${body ? body.error : 'refused'}`; return; }
  let text = '';
  for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
  edit(`picture:${index}`, { file: btoa(text), bmp: body.bmp,
    report: body.report ? `${file.name}: ${body.report}` : `${file.name}: taken exactly` });
  performance.measure('picture-shown', 'picture-drop');
}

async function save(overwrite) {
  $('save-overwrite').hidden = true;
  const pictures = {};
  for (const [index, picture] of Object.entries(state.pictures)) pictures[index] = picture.file;
  const out = $('save-out').value;
  $('save-status').textContent = 'Saving…';
  const { status, body } = await post('/api/carset/save', { path: state.path, edits: state.edits, pictures, out, overwrite });
  if (status === 200 && body.confirm) {
    $('save-status').textContent = `${out} exists. Replace it?`;
    $('save-overwrite').hidden = false;
    return;
  }
  $('save-status').textContent = status === 200 ? `Saved as ${body.written}.` :
    `Not saved: ${body.error}${body.errors ? ' ' + Object.entries(body.errors).map(([k, v]) => `${k}: ${v}`).join('; ') : ''}`;
  $('save-status').className = status === 200 ? '' : 'error';
  if (status === 200) loadLibrary();
}

// The dry run's report says what changes in words ("  <what>: <old> -> <new>"), and names each
// JAM the pictures go into: shown as a table, and each picture as installed beside the new one.
const changeLine = /^  (.+?): (.*) -> (.*)$/;
function showChange(line) {
  const m = changeLine.exec(line);
  if (!m) return;
  $('changes').hidden = false;
  const row = $('change-table').insertRow();
  for (const text of m.slice(1)) row.insertCell().textContent = text;
}
function showPictureChange(file, game) {
  const name = file.replace(/^.*[\\/]/, '').replace(/\.JAM$/i, '').toUpperCase();
  const picture = (state.set ? state.set.pictures : []).find((p) => p.name === name);
  if (!picture) return;
  $('changes').hidden = false;
  const pair = document.createElement('figure');
  const old = document.createElement('img');
  old.alt = `${name} as installed`;
  old.src = `/api/game/picture?game=${encodeURIComponent(game)}&index=${picture.index}`;
  old.onerror = () => { old.replaceWith(document.createTextNode('(not readable)')); };
  const now = document.createElement('img');
  now.alt = `${name} from the car set`;
  now.src = pictureUrl(state.path, picture.index, $('fix-greens').checked || options().fix_greens);
  const caption = document.createElement('figcaption');
  caption.textContent = `${name}: installed, then the car set's`;
  pair.append(old, now, caption);
  $('change-pictures').append(pair);
}

function follow(job, game) {
  return new Promise((resolve) => {
    const events = new EventSource(`/api/jobs/${job}/events`);
    events.addEventListener('line', (e) => {
      const line = JSON.parse(e.data);
      $('log').textContent += line.text + '\n';
      if (line.stream === 'out') showChange(line.text);
    });
    events.addEventListener('file', (e) => {
      const done = JSON.parse(e.data);
      $('log').textContent += `${done.file}: ${done.outcome}\n`;
      if (done.outcome === 'would patch' && /\.jam$/i.test(done.file)) showPictureChange(done.file, game);
    });
    events.addEventListener('done', (e) => {
      events.close();
      const done = JSON.parse(e.data);
      $('verdict').textContent = done.verdict;
      $('verdict').className = done.ok ? 'ok' : 'bad';
      resolve(done);
    });
  });
}
async function run(route, request) {
  $('log').textContent = '';
  $('changes').hidden = true;
  $('change-table').replaceChildren();
  $('change-pictures').replaceChildren();
  $('verdict').textContent = 'Working…';
  $('verdict').className = '';
  const { ok, body } = await post(route, request);
  if (!ok) { $('verdict').textContent = body.error; $('verdict').className = 'bad'; return; }
  await follow(body.job, request.game);
}
function options() {
  const chosen = {};
  for (const box of document.querySelectorAll('input[data-option]')) chosen[box.dataset.option] = box.checked;
  return chosen;
}

window.addEventListener('DOMContentLoaded', () => {
  $('undo').addEventListener('click', () => step(state.undo, state.redo, false));
  $('redo').addEventListener('click', () => step(state.redo, state.undo, true));
  document.addEventListener('keydown', (e) => {
    if (!(e.ctrlKey || e.metaKey) || e.target.tagName === 'INPUT') return;
    if (e.key === 'z') step(state.undo, state.redo, false);
    if (e.key === 'y') step(state.redo, state.undo, true);
  });
  $('fix-greens').addEventListener('change', () => renderSheet());
  $('big-close').addEventListener('click', () => $('big').close());
  $('save').addEventListener('click', () => save(false));
  $('save-overwrite').addEventListener('click', () => save(true));
  $('dry-run').addEventListener('click', () => run('/api/install', { car_set: state.path, game: $('game').value, dry_run: true, options: options() }));
  $('install').addEventListener('click', () => run('/api/install', { car_set: state.path, game: $('game').value, options: options() }));
  $('restore').addEventListener('click', () => run('/api/restore', { game: $('game').value }));
  $('restore-original').addEventListener('click', () => run('/api/restore', { game: $('game').value, original: true }));
  $('history').addEventListener('click', async () => {
    const { body } = await api(`/api/history?game=${encodeURIComponent($('game').value)}`);
    $('log').textContent = body.error ? `History: ${body.error}` : JSON.stringify(body, null, 2);
  });
  loadLibrary();
});
