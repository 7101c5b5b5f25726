// The Teams, Drivers and Settings views: grids of the car set's fields, labelled in words with
// the CARSET.TOML key as a hint, each value beside what the game gets, --pack's checks beside the
// field as it is typed.
import { state, $, el, ask, rove, nameText, rgbOf } from './core.js';
import { editField, fieldValue, refreshChecks } from './draft.js';

const safeId = (key) => key.replace(/[^A-Za-z0-9]/g, '-');

function shown(value) {
  if (Array.isArray(value)) return value.join(', ');
  if (value && typeof value === 'object') return value.hex;
  return value === undefined || value === null ? '' : String(value);
}

// The value typed, as the field takes it: a number, a list of numbers, a name's bytes, text.
function parsed(key, text) {
  const original = state.set.fields[key];
  const trimmed = text.trim();
  if (typeof original === 'number') return /^-?\d+$/.test(trimmed) ? Number(trimmed) : text;
  if (Array.isArray(original)) {
    const parts = trimmed.split(/[\s,]+/).filter(Boolean);
    return parts.length && parts.every((p) => /^\d+$/.test(p)) ? parts.map(Number) : text;
  }
  if (original && typeof original === 'object' && /^([0-9A-Fa-f]{2} )*[0-9A-Fa-f]{2}$/.test(trimmed)) return { hex: trimmed };
  return text;
}

function swatches(key) {
  const value = fieldValue(key);
  const strip = el('span', { className: 'swatches', 'aria-hidden': 'true' });
  if (Array.isArray(value)) {
    for (const index of value) {
      const swatch = el('span', { className: 'swatch', title: `${index} ${rgbOf(index)}` });
      swatch.style.background = rgbOf(index);
      strip.append(swatch);
    }
  }
  return strip;
}

// A cell that edits field Key: the input, what the game gets, and the check's reason.
function fieldCell(key, label, derived = null) {
  const id = safeId(key);
  const input = el('input', { type: 'text', id: `field-${id}`, tabIndex: -1, value: shown(fieldValue(key)), 'aria-label': label, autocomplete: 'off' });
  input.dataset.key = key;
  const colours = Array.isArray(state.set.fields[key]);
  const cell = el('td', { role: 'gridcell', className: colours ? 'colours' : '' }, input);
  if (colours) {
    const strip = swatches(key);
    strip.addEventListener('click', () => pickColours(key, label, cell));
    cell.append(strip);
  }
  if (derived) {
    const gets = el('span', { className: 'gets', id: `gets-${id}` });
    gets.dataset.derive = key;
    cell.append(gets);
    cell.derive = derived;
  }
  cell.append(el('span', { className: 'why', id: `why-${id}` }));
  cell.dataset.key = key;
  input.addEventListener('input', () => refreshChecks({ [key]: parsed(key, input.value) }));
  input.addEventListener('change', () => editField(key, parsed(key, input.value)));
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      editField(key, parsed(key, input.value));
      cell.focus();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      input.value = shown(fieldValue(key));
      refreshChecks();
      cell.focus();
    }
  });
  return cell;
}

function textCell(text, header = false) {
  return el(header ? 'th' : 'td', header ? { role: 'rowheader', scope: 'row' } : { role: 'gridcell' }, text);
}

// A grid whose cells are one Tab stop: arrows move, Enter or typing edits, Escape leaves.
function grid(id, label, heads, rows) {
  const table = el('table', { role: 'grid', id, 'aria-label': label },
    el('thead', {}, el('tr', { role: 'row' }, ...heads.map(([words, key]) =>
      el('th', { role: 'columnheader', scope: 'col' }, words, key ? el('small', { className: 'key' }, key) : null)))));
  const body = el('tbody');
  const matrix = [];
  for (const cells of rows) {
    body.append(el('tr', { role: 'row' }, ...cells));
    matrix.push(cells);
  }
  table.append(body);
  const flat = matrix.flat();
  let at = Math.max(0, flat.findIndex((c) => c.dataset.key));
  const move = rove(flat, at, (to) => { at = to; });
  flat.forEach((cell, k) => cell.addEventListener('focus', () => { at = k; flat.forEach((c, j) => { c.tabIndex = j === k ? 0 : -1; }); }));
  const columns = heads.length;
  table.addEventListener('keydown', (e) => {
    const cell = e.target;
    if (!flat.includes(cell)) return;
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + columns, ArrowUp: at - columns,
      Home: at - (at % columns), End: at - (at % columns) + columns - 1 }[e.key];
    if (to !== undefined && !(e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      if (to >= 0 && to < flat.length) move(to);
      return;
    }
    const input = cell.querySelector('input');
    if (!input) return;
    if (e.key === ' ' && cell.classList.contains('colours')) {
      e.preventDefault();
      pickColours(cell.dataset.key, input.getAttribute('aria-label'), cell);
    } else if (e.key === 'Enter' || e.key === 'F2') {
      e.preventDefault();
      input.focus();
      input.select();
    } else if (e.key.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) {
      // Typing edits: the value typed takes the old one's place.
      input.value = '';
      input.focus();
    }
  });
  return table;
}

// ---- the palette picker -------------------------------------------------------------------------

async function pickColours(key, label, cell) {
  const list = [...fieldValue(key)];
  let entry = 0;
  const which = el('select', { id: 'pick-entry' });
  const fill = () => which.replaceChildren(...list.map((index, k) => el('option', { value: String(k) }, `Colour ${k + 1}: index ${index}`)));
  fill();
  which.addEventListener('change', () => { entry = Number(which.value); });
  const cells = [];
  const palette = el('div', { role: 'grid', id: 'pick-palette', 'aria-label': 'The game palette' });
  for (let r = 0; r < 16; ++r) {
    const row = el('div', { role: 'row' });
    for (let c = 0; c < 16; ++c) {
      const index = r * 16 + c;
      const swatch = el('div', { role: 'gridcell', className: 'pick', 'aria-label': `index ${index}, ${rgbOf(index)}` });
      swatch.style.background = rgbOf(index);
      swatch.addEventListener('click', () => take(index));
      row.append(swatch);
      cells.push(swatch);
    }
    palette.append(row);
  }
  const start = list[0] || 0;
  const move = rove(cells, start);
  let at = start;
  const take = (index) => {
    list[entry] = index;
    fill();
    which.value = String(entry);
  };
  palette.addEventListener('keydown', (e) => {
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, ArrowDown: at + 16, ArrowUp: at - 16 }[e.key];
    if (to !== undefined) { e.preventDefault(); if (to >= 0 && to < 256) { at = to; move(to); } }
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); take(at); }
  });
  const body = el('div', {}, el('label', { htmlFor: 'pick-entry' }, 'The colour to change '), which, palette);
  const choice = await ask({
    title: `Colours: ${label}`,
    text: 'Choose a colour of the list, then its new colour in the palette (arrow keys and Enter, or a click).',
    choices: [{ label: 'Use these colours', value: 'use' }, { label: 'Cancel', value: 'cancel' }],
    safe: 'cancel',
    body,
  });
  if (choice === 'use') editField(key, list);
  cell.focus();
}

// ---- the views -----------------------------------------------------------------------------------

function teamName(i) { return nameText(fieldValue(`Teams[${i}].TeamName`)); }
function teamCount() { let i = 0; while (`Teams[${i}].TeamName` in state.set.fields) ++i; return i; }
function derivedTeam(i) { return (state.derived || state.set).teams[i]; }

const teamColumns = [
  ['TeamName', 'Team name'], ['EngineName', 'Engine'],
  ['CarNumberA', 'First car’s number', (t) => t && `the game gets ${t.cars[0].game}`],
  ['ZeroFlagA', 'First car: zero flag'], ['TopBitFlagA', 'First car: top-bit flag'],
  ['CarNumberB', 'Second car’s number', (t) => t && `the game gets ${t.cars[1].game}`],
  ['ZeroFlagB', 'Second car: zero flag'], ['TopBitFlagB', 'Second car: top-bit flag'],
  ['RPower', 'Race power', (t) => t && `the game gets ${t.rpower.game}`],
  ['QPower', 'Qualifying power', (t) => t && `the game gets ${t.qpower.game}`],
  ['Fail', 'Failure rate'],
  ['NoseCone', 'Nose cone', (t) => t && `the game gets ${t.nose_cone.game.join(' ')}`],
  ['PitPos', 'Pit position', (t) => t && `the game gets ${t.pit_position.game}`],
  ['Cockpit', 'Cockpit colours'], ['PitCrew', 'Pit crew colours'],
];

export function renderTeams(panel) {
  if (!state.set) { panel.replaceChildren(el('p', { className: 'muted' }, 'Open a car set to see its teams.')); return; }
  const rows = [];
  for (let i = 0; i < teamCount(); ++i) {
    const jam = i < state.set.teams.length ? state.set.teams[i].jam : 'never installed';
    rows.push([textCell(`${i + 1} ${jam}`, true), ...teamColumns.map(([key, words, derive]) =>
      fieldCell(`Teams[${i}].${key}`, `Team ${i + 1} (${teamName(i) || jam}): ${words}`, derive ? () => derive(derivedTeam(i)) : null))]);
  }
  panel.replaceChildren(el('p', { className: 'muted', id: 'teams-hint' }, 'Arrow keys move; Enter or typing edits a cell, Enter keeps it, Escape leaves it as it was; Space on colours opens the palette.'),
    el('div', { className: 'scroll' }, grid('teams-grid', 'Teams', [['Team', ''], ...teamColumns.map(([key, words]) => [words, key])], rows)));
  updateTables({ all: true });
}

export function renderDrivers(panel) {
  if (!state.set) { panel.replaceChildren(el('p', { className: 'muted' }, 'Open a car set to see its drivers.')); return; }
  const columns = [['Name', 'Name'], ['QGripA', 'Qualifying grip A'], ['QGripB', 'Qualifying grip B'], ['GRange', 'Grip range']];
  const rows = state.set.drivers.map((d) => {
    const team = d.team_slot;
    const car = d.slot % 2 ? 1 : 0;
    const carCell = textCell('');
    carCell.derive = () => {
      const t = derivedTeam(team);
      const number = fieldValue(`Teams[${team}].CarNumber${car ? 'B' : 'A'}`);
      return t ? `${number} (the game gets ${t.cars[car].game})` : String(number);
    };
    const teamCell = textCell('');
    teamCell.derive = () => (d.team ? `${teamName(team)} (${d.team})` : `slot ${team + 1}, never installed`);
    return [textCell(`Driver ${d.slot + 1}`, true), teamCell, carCell,
      ...columns.map(([key, words]) => fieldCell(`Drivers[${d.slot}].${key}`, `Driver ${d.slot + 1}: ${words}`))];
  });
  panel.replaceChildren(el('p', { className: 'muted' }, 'The helmets lie in the helmet picture in this order (see Pictures, HELMETS1).'),
    el('div', { className: 'scroll' }, grid('drivers-grid', 'Drivers', [['Driver', ''], ['Team', ''], ['Car number', ''], ...columns.map(([key, words]) => [words, key])], rows)));
  updateTables({ all: true });
}

export function renderSettings(panel) {
  if (!state.set) { panel.replaceChildren(el('p', { className: 'muted' }, 'Open a car set to see its game settings.')); return; }
  const zero = fieldCell('CarSet.DriverZero', 'The driver-zero flag', () => `GP2.EXE gets ${(state.derived || state.set).driver_zero.game}`);
  const rows = [[textCell('The driver-zero flag', true), el('td', { role: 'gridcell' }, el('small', { className: 'key' }, 'DriverZero')), zero]];
  (state.set.settings || []).forEach((s, n) => {
    const cell = fieldCell(`Settings.${s.key}`, `Setting: ${s.meaning}`, () => {
      const d = ((state.derived || state.set).settings || [])[n];
      return d ? `${d.file} gets ${d.writes}${d.times > 1 ? ` (${d.times} times)` : ''}` : '';
    });
    rows.push([textCell(s.meaning.replace(/^./, (c) => c.toUpperCase()), true), el('td', { role: 'gridcell' }, el('small', { className: 'key' }, s.key)), cell]);
  });
  const note = state.set.game_settings ? 'Each value beside what the install writes.' : 'This car set has no game settings.';
  panel.replaceChildren(el('p', { className: 'muted' }, note),
    el('div', { className: 'scroll' }, grid('settings-grid', 'Game settings', [['Setting', ''], ['Key', ''], ['Value and what the install writes', '']], rows)));
  updateTables({ all: true });
}

// After an edit, a check or an undo: values, marks and what the game gets, where shown.
export function updateTables(what) {
  const panel = $(`view-${state.view}`);
  if (!panel || !state.set) return;
  for (const cell of panel.querySelectorAll('td')) {
    const key = cell.dataset.key;
    if (key) {
      const input = cell.querySelector('input');
      if ((what.all || what.key === key) && document.activeElement !== input) input.value = shown(fieldValue(key));
      input.classList.toggle('changed', key in state.draft.edits);
      const why = state.checks[key] || '';
      const reason = cell.querySelector('.why');
      reason.textContent = why;
      if (why) { input.setAttribute('aria-invalid', 'true'); input.setAttribute('aria-describedby', reason.id); } else { input.removeAttribute('aria-invalid'); input.removeAttribute('aria-describedby'); }
      const strip = cell.querySelector('.swatches');
      if (strip && (what.all || what.key === key)) strip.replaceWith(Object.assign(swatches(key), { onclick: () => pickColours(key, input.getAttribute('aria-label'), cell) }));
    }
    if (cell.derive) {
      const text = cell.derive() || '';
      const gets = cell.querySelector('.gets');
      if (gets) gets.textContent = text; else cell.textContent = text;
    }
  }
}
