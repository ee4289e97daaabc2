// What every part of the desk shares: elements, access letters, the requests to zelk and the
// movable panels.
export const desk = document.getElementById("desk");
export const statusBar = document.getElementById("status");

export function say(text) {
  statusBar.textContent = text;
}

// Requests to one target (a window, a preview) go one after the other, in the order the user
// made them: a typed value reaches the window before the button pressed next.
const chains = new Map();

async function postNow(path, body) {
  try {
    const r = await fetch(path, {method: "POST", headers: {"Content-Type": "application/json"},
                                 body: JSON.stringify(body), credentials: "same-origin"});
    let answer = {};
    try { answer = await r.json(); } catch (e) { /* not JSON */ }
    if (!r.ok) say(answer.error || r.statusText);
    return {ok: r.ok, status: r.status, answer};
  } catch (e) {
    say("Sin conexión con zelk.");
    return {ok: false, status: 0, answer: {}};
  }
}

export function post(path, body, target = path) {
  const before = chains.get(target) || Promise.resolve();
  const next = before.then(() => postNow(path, body));
  chains.set(target, next);
  next.finally(() => { if (chains.get(target) === next) chains.delete(target); });
  return next;
}

// Input for a window; a key or a close names no control (0).
export function send(win, control, kind, extra = {}) {
  const body = {window: win, kind, ...extra};
  if (control) body.control = control;
  return post("/api/input", body, "w" + win);
}

export function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// The letter after "&" ("&Informe": "i"), lower case; null when there is none. "&&" is a plain "&".
export function accessLetter(text) {
  const m = /&([^&])/.exec((text || "").replaceAll("&&", ""));
  return m ? m[1].toLowerCase() : null;
}

// Shows "&Informe" as "Informe" with the access letter underlined.
export function label(target, text) {
  target.textContent = "";
  text = text || "";
  const plain = text.replaceAll("&&", "\u0000");
  const i = plain.indexOf("&");
  const back = (s) => s.replaceAll("&", "").replaceAll("\u0000", "&");
  if (i < 0 || i + 1 >= plain.length) { target.textContent = back(plain); return; }
  target.append(back(plain.slice(0, i)));
  target.append(el("u", null, back(plain[i + 1])));
  target.append(back(plain.slice(i + 2)));
}

let topZ = 10;
let opened = 0;

export function bringToFront(panel) {
  if (!panel.classList.contains("active")) panel.style.zIndex = ++topZ;
  for (const p of desk.querySelectorAll(".panel")) p.classList.toggle("active", p === panel);
}

export function activePanel() {
  return desk.querySelector(".panel.active");
}

// A movable panel with a title bar and a close box; new panels step down and right.
export function makePanel(title, onClose, cls = "") {
  const p = el("div", "panel " + cls);
  const bar = el("div", "titlebar");
  const t = el("span", "title", title);
  const x = el("button", "close", "\u00d7");
  x.title = "Cerrar";
  x.tabIndex = -1;
  x.addEventListener("click", onClose);
  bar.append(t, x);
  const client = el("div", "client");
  p.append(bar, client);
  // The first panel (the menu) stays at the top; the others step down below its menu bar.
  const n = opened++;
  const k = (n - 1) % 10;
  p.style.left = (n === 0 ? 16 : 40 + 26 * k) + "px";
  p.style.top = (n === 0 ? 12 : 92 + 24 * k) + "px";
  bar.addEventListener("pointerdown", (ev) => {
    if (ev.target === x) return;
    ev.preventDefault();
    const dx = ev.clientX - p.offsetLeft, dy = ev.clientY - p.offsetTop;
    const move = (m) => {
      p.style.left = Math.max(-p.offsetWidth + 80, Math.min(desk.clientWidth - 80, m.clientX - dx)) + "px";
      p.style.top = Math.max(0, Math.min(desk.clientHeight - 24, m.clientY - dy)) + "px";
    };
    const up = () => { window.removeEventListener("pointermove", move); window.removeEventListener("pointerup", up); };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  });
  p.addEventListener("pointerdown", () => bringToFront(p), true);
  p.addEventListener("focusin", () => bringToFront(p));
  desk.append(p);
  bringToFront(p);
  return {el: p, client, title: t};
}

// A panel's title; where more panels than one would read the same, each adds the number of the
// window it belongs to ("Vista previa - WEL:ACU610R (2)").
export function setTitle(panel, title, instance) {
  panel.el.dataset.title = title;
  panel.el.dataset.instance = instance || 1;
  numberTitles();
}

export function numberTitles() {
  const panels = [...desk.querySelectorAll(".panel")];
  const count = new Map();
  for (const p of panels) count.set(p.dataset.title, (count.get(p.dataset.title) || 0) + 1);
  for (const p of panels) {
    const t = p.dataset.title === undefined ? null : p.dataset.title;
    if (t === null) continue;
    const text = count.get(t) > 1 ? `${t} (${p.dataset.instance})` : t;
    const shown = p.querySelector(":scope > .titlebar .title");
    if (shown.textContent !== text) shown.textContent = text;
  }
}

// Keeps a panel that was just drawn inside the desk where it can.
export function keepOnDesk(p) {
  const maxLeft = Math.max(0, desk.clientWidth - p.offsetWidth - 4);
  const maxTop = Math.max(0, desk.clientHeight - p.offsetHeight - 4);
  if (p.offsetLeft > maxLeft) p.style.left = maxLeft + "px";
  if (p.offsetTop > maxTop) p.style.top = maxTop + "px";
}

// Tab and Shift+Tab stay inside a panel or box, as in a dialog.
export function trapTab(ev, container) {
  if (ev.key !== "Tab") return false;
  const all = [...container.querySelectorAll("input, select, textarea, button, [tabindex='0']")]
    .filter((e) => !e.disabled && e.tabIndex >= 0 && e.offsetParent !== null &&
                   !(e.type === "radio" && !e.checked && container.querySelector(`input[type=radio][name="${e.name}"]:checked`)));
  if (!all.length) return false;
  const i = all.indexOf(document.activeElement);
  let next = null;
  if (ev.shiftKey && (i <= 0)) next = all[all.length - 1];
  else if (!ev.shiftKey && (i < 0 || i === all.length - 1)) next = all[0];
  if (!next) return false;
  ev.preventDefault();
  next.focus();
  return true;
}
