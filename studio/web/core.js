// What every part of the page shares: the one state, the server's API, elements, questions and
// the activity area. Views draw from the state; nothing reads the page back to learn an edit.
export const state = {
  library: null,        // GET /api/library's answer
  set: null,            // the open car set as GET /api/carset gave it
  path: null,           // its path, as the library names it
  hash: null,           // its content's hash: the draft is kept under path and hash
  palette: null,        // 768 bytes: red, green, blue of each index
  indexes: {},          // picture index -> Uint8Array of 256 x rows palette indexes, as in the file
  fixed: {},            // the same with the green fix, once asked for
  draft: { edits: {}, pictures: {} }, // pictures: index -> {bmp, indexes (base64), report, name}
  checks: {},           // field key -> the reason --pack refuses its value
  derived: null,        // what the game gets, for the car set with the draft
  undo: [],
  redo: [],
  jobs: new Map(),      // job id -> {source, line, resolve}: the runs under way
  holds: {},            // installation path -> what its status says it holds
  game: null,           // the installation chosen
  view: 'pictures',
  picture: 0,           // the picture shown large
  zoom: 2,
  dither: false,
  greenFix: false,
  saveTarget: '',
  stopped: false,
};

export const $ = (id) => document.getElementById(id);

export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'className' || key === 'textContent' || key === 'value' || key === 'checked' ||
        key === 'disabled' || key === 'hidden' || key === 'type' || key === 'id' || key === 'tabIndex' ||
        key === 'htmlFor' || key === 'title' || key === 'download' || key === 'href' || key === 'accept' ||
        key === 'width' || key === 'height' || key === 'name' || key === 'min' || key === 'max') node[key] = value;
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else node.setAttribute(key, value === true ? '' : String(value));
  }
  for (const child of children) if (child !== null && child !== undefined && child !== false) node.append(child);
  return node;
}

// ---- the server -----------------------------------------------------------------------------

const stoppedText = 'VELMORA Studio has stopped: start it again and open the address it prints';
const staleText = 'This page is from an earlier start of VELMORA Studio: open the address it prints now';
const stopListeners = [];
export function onStopped(listener) { stopListeners.push(listener); }

export function studioStopped(text = stoppedText) {
  if (state.stopped) return;
  state.stopped = true;
  const banner = $('stopped');
  banner.textContent = `${text}.`;
  banner.hidden = false;
  for (const listener of stopListeners) listener();
}

export class Refused extends Error {
  constructor(status, body) {
    super(body && body.error ? body.error : `the Studio answered ${status}`);
    this.status = status;
    this.body = body;
  }
}

// One request; every answer that is not JSON or bytes, and every failed connection, is the end
// of the Studio as far as the page is concerned.
export async function api(path, options = {}) {
  if (state.stopped) throw new Refused(0, { error: 'the Studio has stopped' });
  let response;
  try {
    response = await fetch(path, options);
  } catch {
    studioStopped();
    throw new Refused(0, { error: 'the Studio has stopped' });
  }
  const type = response.headers.get('Content-Type') || '';
  if (response.status === 403 && !type.startsWith('application/json')) studioStopped(staleText);
  let body = null;
  if (type.startsWith('application/json')) body = await response.json();
  else if (options.bytes) body = new Uint8Array(await response.arrayBuffer());
  else if (options.blob) body = await response.blob();
  if (response.status === 403 && body && /token/.test(body.error || '')) studioStopped(staleText);
  return { status: response.status, ok: response.ok, body, headers: response.headers };
}

export function post(path, json) {
  return api(path, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(json) });
}

export function postBytes(path, bytes, extra = {}) {
  return api(path, { method: 'POST', headers: { 'Content-Type': 'application/octet-stream' }, body: bytes, ...extra });
}

export function query(params) {
  return Object.entries(params).map(([k, v]) => `${k}=${encodeURIComponent(v)}`).join('&');
}

// Whether the Studio still answers, asked now and then: a stopped Studio is said at once.
export function watchStudio() {
  const beat = async () => {
    if (state.stopped) return;
    try { await api('/api/hello'); } catch { return; }
    setTimeout(beat, 500);
  };
  setTimeout(beat, 500);
}

// ---- base64 and bytes -----------------------------------------------------------------------

export function toBase64(bytes) {
  let text = '';
  for (let k = 0; k < bytes.length; k += 0x8000) text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
  return btoa(text);
}
export function fromBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let k = 0; k < raw.length; ++k) bytes[k] = raw.charCodeAt(k);
  return bytes;
}

// ---- the activity area ----------------------------------------------------------------------

export function say(text, kind = '') {
  const log = $('activity-log');
  const line = el('p', { className: kind }, text);
  log.append(line);
  while (log.childElementCount > 200) log.firstElementChild.remove();
  log.scrollTop = log.scrollHeight;
  return line;
}

// ---- questions ------------------------------------------------------------------------------

// Asks in a modal dialog; resolves with the value of the button chosen, or with the safe
// choice's on Escape. The focus starts on the safe choice and goes back where it was.
export function ask({ title, text, choices, safe, body = null, bind = null }) {
  const dialog = $('ask');
  const back = document.activeElement;
  $('ask-title').textContent = title;
  $('ask-text').textContent = text;
  $('ask-body').replaceChildren(...(body ? [body] : []));
  const buttons = $('ask-buttons');
  buttons.replaceChildren();
  return new Promise((resolve) => {
    let done = false;
    const finish = (value) => {
      if (done) return;
      done = true;
      if (dialog.open) dialog.close();
      if (back && back.isConnected && typeof back.focus === 'function') back.focus();
      resolve(value);
    };
    for (const choice of choices) {
      const button = el('button', { type: 'button', className: choice.value === safe ? 'safe' : '' }, choice.label);
      // A choice that acts first (a save that may ask again) finishes the question itself.
      button.addEventListener('click', () => (choice.act ? choice.act(finish) : finish(choice.value)));
      buttons.append(button);
    }
    dialog.oncancel = (e) => { e.preventDefault(); finish(safe); };
    dialog.onclose = () => finish(safe);
    if (bind) bind(finish);
    dialog.showModal();
    const safeButton = [...buttons.children].find((b) => b.classList.contains('safe'));
    const first = body && body.querySelector('input, select');
    (first || safeButton || buttons.firstElementChild).focus();
  });
}

// ---- names for people -----------------------------------------------------------------------

export function nameText(value) {
  if (value && typeof value === 'object') return value.text ?? value.hex ?? '';
  return value ?? '';
}
export function shownFile(path) {
  return path ? path.replace(/^.*[\\/]/, '') : '';
}
export function rgbOf(index) {
  const p = state.palette;
  if (!p) return '#000';
  const hex = (v) => v.toString(16).padStart(2, '0');
  return `#${hex(p[3 * index])}${hex(p[3 * index + 1])}${hex(p[3 * index + 2])}`;
}

// ---- roving focus ---------------------------------------------------------------------------

// Makes items (in order) one Tab stop: the current one has tabindex 0, the others -1; keys
// move it (next/previous by the keys given, Home and End).
export function rove(items, current, onMove = null) {
  items.forEach((item, k) => { item.tabIndex = k === current ? 0 : -1; });
  return (to) => {
    if (to < 0 || to >= items.length) return;
    items.forEach((item, k) => { item.tabIndex = k === to ? 0 : -1; });
    items[to].focus();
    if (onMove) onMove(to);
  };
}

// Redraws a panel with Draw, the focus kept on the element of the same id when there is one.
export function keepFocus(panel, draw) {
  const focused = document.activeElement && panel.contains(document.activeElement) ? document.activeElement.id : '';
  draw();
  if (focused && $(focused)) $(focused).focus();
}
