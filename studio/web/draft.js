// The draft: the edits and replaced pictures of the open car set, as operations that undo and
// redo, kept in the browser's storage under the car set's path and content hash.
import { state, post } from './core.js';

const listeners = [];
// Called after every change of the draft, with what changed: {key} for a field, {index} for a
// picture, {all: true} after undo, redo or a draft taken back.
export function onDraftChange(listener) { listeners.push(listener); }
function changed(what) { for (const listener of listeners) listener(what); }

export function storageKey(path = state.path, hash = state.hash) {
  return `velmora-draft|${path}|${hash}`;
}

export function hasDraft() {
  return Object.keys(state.draft.edits).length > 0 || Object.keys(state.draft.pictures).length > 0;
}

function keep() {
  if (!state.path || !state.hash) return;
  try {
    if (hasDraft()) localStorage.setItem(storageKey(), JSON.stringify({ saved: Date.now(), draft: state.draft }));
    else localStorage.removeItem(storageKey());
  } catch {
    // A full storage keeps the draft on the page only.
  }
}

export function keptDraft(path, hash) {
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey(path, hash)) || 'null');
    return kept && kept.draft && (Object.keys(kept.draft.edits || {}).length || Object.keys(kept.draft.pictures || {}).length)
      ? kept : null;
  } catch {
    return null;
  }
}

export function forgetDraft(path = state.path, hash = state.hash) {
  try { localStorage.removeItem(storageKey(path, hash)); } catch { /* nothing kept */ }
}

export function startDraft(draft = null) {
  state.draft = draft ? { edits: { ...draft.edits }, pictures: { ...draft.pictures } } : { edits: {}, pictures: {} };
  state.undo = [];
  state.redo = [];
  state.checks = {};
  keep();
  changed({ all: true });
  refreshChecks();
}

// The value of a field as the page shows it: the draft's, else the car set's.
export function fieldValue(key) {
  return key in state.draft.edits ? state.draft.edits[key] : state.set.fields[key];
}

function same(a, b) { return JSON.stringify(a) === JSON.stringify(b); }

function put(op, value) {
  if (op.type === 'field') {
    if (value === undefined || same(value, state.set.fields[op.key])) delete state.draft.edits[op.key];
    else state.draft.edits[op.key] = value;
  } else if (value === undefined) {
    delete state.draft.pictures[op.index];
  } else {
    state.draft.pictures[op.index] = value;
  }
}

export function editField(key, value) {
  const before = key in state.draft.edits ? state.draft.edits[key] : undefined;
  if (same(value, fieldValue(key))) return;
  const op = { type: 'field', key, before, after: value };
  put(op, value);
  state.undo.push(op);
  state.redo = [];
  keep();
  changed({ key });
  refreshChecks();
}

export function replacePicture(index, picture) {
  const op = { type: 'picture', index, before: state.draft.pictures[index], after: picture };
  put(op, picture);
  state.undo.push(op);
  state.redo = [];
  keep();
  changed({ index });
}

export function undo() { step(state.undo, state.redo, 'before'); }
export function redo() { step(state.redo, state.undo, 'after'); }
function step(from, to, side) {
  const op = from.pop();
  if (!op) return;
  put(op, op[side]);
  to.push(op);
  keep();
  changed(op.type === 'field' ? { key: op.key, all: true } : { index: op.index, all: true });
  if (op.type === 'field') refreshChecks();
}

// The pictures as the save and the install take them: each a BMP in the game palette.
export function draftPictures() {
  const pictures = {};
  for (const [index, picture] of Object.entries(state.draft.pictures)) pictures[index] = picture.bmp;
  return pictures;
}

// The checks of --pack and what the game gets, for the draft and a value being typed.
let timer = null;
let asked = 0;
export function refreshChecks(extra = {}) {
  clearTimeout(timer);
  timer = setTimeout(async () => {
    if (!state.set) return;
    const path = state.path;
    const edits = { ...state.draft.edits, ...extra };
    const mine = ++asked;
    try {
      const [check, derive] = await Promise.all([
        post('/api/carset/check', { path, edits }), post('/api/carset/derive', { path, edits })]);
      if (mine !== asked || path !== state.path) return;
      if (check.ok) state.checks = check.body.errors;
      if (derive.ok) state.derived = derive.body;
      changed({ checks: true });
    } catch {
      // The Studio has stopped: the page says so.
    }
  }, 120);
}
