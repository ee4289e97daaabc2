// A window drawn from its view: controls at their places in dialog units, menus, the keyboard of a
// dialog. A window that changes is brought up to date in place, so what the user is typing, the
// caret and an open menu stay as they are.
import {accessLetter, activePanel, bringToFront, el, keepOnDesk, label, makePanel, numberTitles, send, setTitle,
        trapTab} from "./dom.js";
import {applyPicture} from "./picture.js";
import {closeMenus, drawMenus, menuKey, openMenuByLetter} from "./menu.js";

export const windows = new Map();  // window id -> its panel and controls

// Dialog units of an 8 point font are 1.5 x 1.625 pixels; the desk shows windows a little larger.
const ZOOM = 1.3;
function metrics(view) {
  const pt = view.font && view.font.size > 0 ? view.font.size : 8;
  return {x: 1.5 * pt / 8 * ZOOM, y: 1.625 * pt / 8 * ZOOM, font: (pt * 4 / 3) * ZOOM};
}

// A pause in typing into a list's locator moves the list; a wheel notch (100 px) moves 3 rows.
const LOCATE_PAUSE = 300;
const FOCUS_WAIT = 10000;  // how long a focus the user gave waits for the window to take it
const WHEEL_ROW = 33;

// The scroll bar of a list that holds one page of the table: the arrows move a row, the track a
// page, the thumb (dragged) a row for each row's height it moves; it springs back to the middle.
function scrollBar(move) {
  const bar = el("div", "scrollbar");
  const up = el("div", "arrow up", "\u25b4"), down = el("div", "arrow down", "\u25be");
  const track = el("div", "track"), thumb = el("div", "thumb");
  track.append(thumb);
  bar.append(up, track, down);
  up.title = "Fila anterior";
  down.title = "Fila siguiente";
  bar.addEventListener("pointerdown", (ev) => ev.preventDefault());
  up.addEventListener("click", () => move("Up"));
  down.addEventListener("click", () => move("Down"));
  track.addEventListener("click", (ev) => {
    if (ev.target !== track) return;
    move(ev.clientY < thumb.getBoundingClientRect().top ? "PageUp" : "PageDown");
  });
  thumb.addEventListener("pointerdown", (ev) => {
    ev.preventDefault();
    ev.stopPropagation();
    thumb.setPointerCapture(ev.pointerId);
    const start = ev.clientY;
    let sent = 0;
    const drag = (m) => {
      const rows = Math.trunc((m.clientY - start) / 18);
      for (; sent < rows; sent++) move("Down");
      for (; sent > rows; sent--) move("Up");
      thumb.style.transform = `translateY(${Math.max(-40, Math.min(40, m.clientY - start))}px)`;
    };
    const drop = () => {
      thumb.style.transform = "";
      thumb.removeEventListener("pointermove", drag);
      thumb.removeEventListener("pointerup", drop);
    };
    thumb.addEventListener("pointermove", drag);
    thumb.addEventListener("pointerup", drop);
  });
  return bar;
}

// The buttons Esc presses, by name.
const CANCEL_NAMES = ["?cancel", "?cancelar", "?close", "?progress:cancel", "?salir", "?cerrar"];
const LIST_KEYS = {ArrowUp: "Up", ArrowDown: "Down", PageUp: "PageUp", PageDown: "PageDown", Home: "Home", End: "End"};

function place(e, rect, m) {
  e.style.left = rect[0] * m.x + "px";
  e.style.top = rect[1] * m.y + "px";
  e.style.width = rect[2] ? rect[2] * m.x + "px" : "";
  e.style.height = rect[3] ? rect[3] * m.y + "px" : "";
}

function insertInOrder(w, number, e) {
  for (const child of w.area.children)
    if (Number(child.dataset.number) > number) { w.area.insertBefore(e, child); return; }
  w.area.append(e);
}

// Focus moved by the window itself is not sent back to it.
function focusQuietly(w, e) {
  if (!e || document.activeElement === e) return;
  w.quiet = true;
  try { e.focus(); } finally { w.quiet = false; }
}

function focusable(rec) {
  const i = rec && rec.input;
  return i && !i.disabled && i.offsetParent !== null ? i : null;
}

function focusControl(w, number) {
  const rec = w.ctls.get(number);
  let i = focusable(rec);
  if (i && i.type === "radio") {
    const checked = w.area.querySelector(`input[type=radio][name="${i.name}"]:checked`);
    if (checked) i = checked;
  }
  if (!i) return false;
  focusQuietly(w, i);
  return true;
}

function focusFirst(w) {
  for (const [, rec] of [...w.ctls.entries()].sort((a, b) => a[0] - b[0]))
    if (focusable(rec) && rec.kind !== "prompt") { focusQuietly(w, rec.input); return true; }
  focusQuietly(w, w.panel.el);
  return false;
}

// A choice the user made (a check, a radio of a group, a drop list) stays as made until a view
// shows it: the window takes input on its own thread after the request is answered, so views sent
// meanwhile still show the old choice. A choice no view shows is let go a while after it was sent.
function choiceKey(c) {
  return c.kind === "radio" ? "g" + c.parent : "c" + c.number;
}

function choosing(w, c, taken, sent) {
  const key = choiceKey(c);
  const entry = {taken};
  w.choosing.set(key, entry);
  const wait = () => setTimeout(() => {
    if (w.choosing.get(key) !== entry) return;
    w.choosing.delete(key);
    redraw(w);
  }, FOCUS_WAIT);
  sent.then(wait, wait);
}

// Lets go of the choices `view` shows.
function takeChoices(w, view) {
  for (const [key, entry] of w.choosing)
    if (entry.taken(view.controls)) w.choosing.delete(key);
}

function make(w, c) {
  const id = w.view.id, n = c.number;
  const rec = {kind: c.kind, el: null, input: null, text: null, dirty: false};
  const onFocus = () => {
    if (w.quiet) return;
    // Until the window has taken this focus, its views may still show the ones before it.
    if (w.focusSent.length || !w.view || w.view.focus !== n) w.focusSent.push({number: n, at: Date.now()});
    send(id, n, "focus");
  };
  switch (c.kind) {
    case "prompt": case "string":
      rec.el = el("div", "ctl " + c.kind);
      break;
    case "entry": case "text": {
      const i = el(c.kind === "text" ? "textarea" : "input", "ctl entry");
      if (c.kind === "entry") i.type = "text";
      i.spellcheck = false;
      i.autocomplete = "off";
      i.addEventListener("input", () => { rec.dirty = true; });
      i.addEventListener("change", () => {
        if (!rec.dirty && i.value === rec.sent) return;  // taken already (Enter)
        rec.dirty = false;
        if (rec.located === i.value) return;  // the list is there already
        rec.sent = i.value;
        send(id, n, "type", {text: i.value});
      });
      // A list's locator moves the list as the user types, after a short pause.
      if ((c.name || "").toLowerCase() === "?locator") {
        i.addEventListener("input", () => {
          clearTimeout(rec.locating);
          rec.located = null;
          rec.locating = setTimeout(() => {
            rec.located = i.value;
            send(id, n, "type", {text: i.value});
          }, LOCATE_PAUSE);
        });
      }
      i.addEventListener("focus", onFocus);
      rec.el = rec.input = i;
      break;
    }
    case "droplist": {
      const s = el("select", "ctl");
      s.addEventListener("change", () => {
        const text = s.value;
        const taken = (cs) => { const v = cs[n - 1]; return !!v && (v.selected > 0 ? (v.items || [])[v.selected - 1] === text
                                                                                  : (v.value || "").trim() === text); };
        choosing(w, c, taken, send(id, n, "choose", {text}));
      });
      s.addEventListener("focus", onFocus);
      rec.el = rec.input = s;
      break;
    }
    case "check": case "radio": {
      const l = el("label", "ctl " + c.kind);
      const b = el("input");
      b.type = c.kind === "check" ? "checkbox" : "radio";
      b.name = "w" + id + "_" + c.parent;
      rec.caption = el("span");
      l.append(b, rec.caption);
      b.addEventListener("change", () => {
        const on = b.checked;
        const taken = (cs) => !!cs[n - 1] && !!cs[n - 1].checked === (c.kind === "check" ? on : true);
        choosing(w, c, taken, c.kind === "check" ? send(id, n, "check", {on}) : send(id, n, "choose", {text: c.text}));
      });
      b.addEventListener("focus", onFocus);
      rec.el = l;
      rec.input = b;
      break;
    }
    case "button": {
      const b = el("button", "ctl button");
      b.type = "button";
      b.addEventListener("click", () => send(id, n, "press"));
      b.addEventListener("focus", onFocus);
      rec.el = rec.input = b;
      break;
    }
    case "list": {
      const box = el("div", "ctl listbox");
      box.tabIndex = 0;
      rec.rows = el("div", "rows");
      rec.table = el("table", "list");
      rec.rows.append(rec.table);
      box.append(rec.rows, scrollBar((key) => { box.focus(); send(id, 0, "key", {key}); }));
      box.addEventListener("focus", onFocus);
      box.addEventListener("keydown", (ev) => {
        const key = LIST_KEYS[ev.key];
        if (key && !ev.altKey) { ev.preventDefault(); ev.stopPropagation(); send(id, 0, "key", {key}); }
        else if (ev.key === "Enter") { ev.preventDefault(); ev.stopPropagation(); send(id, n, "press"); }
      });
      // The list holds one page of rows: the wheel moves through the table a few rows a notch.
      let wheel = 0;
      box.addEventListener("wheel", (ev) => {
        ev.preventDefault();
        wheel += ev.deltaMode === 1 ? ev.deltaY * WHEEL_ROW : ev.deltaMode === 2 ? ev.deltaY * 10 * WHEEL_ROW : ev.deltaY;
        const rows = Math.trunc(wheel / WHEEL_ROW);
        if (!rows) return;
        wheel -= rows * WHEEL_ROW;
        for (let k = 0; k < Math.min(Math.abs(rows), 10); k++) send(id, 0, "key", {key: rows > 0 ? "Down" : "Up"});
      }, {passive: false});
      rec.el = rec.input = box;
      break;
    }
    case "progress":
      rec.el = el("div", "ctl progress");
      rec.bar = el("div", "bar");
      rec.el.append(rec.bar);
      break;
    case "group": case "option": case "sheet": case "tab":
      rec.el = el("fieldset", "ctl group");
      rec.legend = el("legend");
      rec.el.append(rec.legend);
      break;
    case "image":
      rec.el = el("div", "ctl image");
      break;
    default:
      return null;
  }
  rec.el.dataset.number = n;
  rec.el.dataset.kind = c.kind;
  if (c.parent) rec.el.dataset.parent = c.parent;
  if (c.name) rec.el.dataset.name = c.name;
  return rec;
}

function setLabel(rec, target, text) {
  if (rec.text === text) return;
  rec.text = text;
  label(target, text);
}

function drawRows(rec, c) {
  const sig = JSON.stringify([c.headings, c.rows]);
  if (rec.rowsSig !== sig) {
    rec.rowsSig = sig;
    rec.table.textContent = "";
    if (c.headings && c.headings.length) {
      const head = el("thead"), tr = el("tr");
      for (const h of c.headings) tr.append(el("th", null, h));
      head.append(tr);
      rec.table.append(head);
    }
    const body = el("tbody");
    (c.rows || []).forEach((row, i) => {
      const tr = el("tr");
      for (const cell of row) tr.append(el("td", null, cell));
      tr.addEventListener("click", () => rec.choose(i + 1));
      tr.addEventListener("dblclick", () => rec.take());
      body.append(tr);
    });
    rec.table.append(body);
  }
  const rows = rec.table.tBodies[0] ? rec.table.tBodies[0].rows : [];
  for (let i = 0; i < rows.length; i++) rows[i].classList.toggle("sel", c.selected === i + 1);
  const sel = rows[c.selected - 1];
  if (sel) {
    const box = rec.rows, head = rec.table.tHead ? rec.table.tHead.offsetHeight : 0;
    if (sel.offsetTop < box.scrollTop + head) box.scrollTop = sel.offsetTop - head;
    else if (sel.offsetTop + sel.offsetHeight > box.scrollTop + box.clientHeight)
      box.scrollTop = sel.offsetTop + sel.offsetHeight - box.clientHeight;
  }
}

function refresh(w, rec, c, m) {
  place(rec.el, c.rect, m);
  rec.el.title = c.tip || "";
  rec.el.classList.toggle("disabled", !!c.disabled);
  switch (c.kind) {
    case "prompt": case "string":
      setLabel(rec, rec.el, c.kind === "string" && c.value ? c.value : c.text);
      break;
    case "entry": case "text": {
      const i = rec.input;
      if (rec.picture !== (c.picture || "")) {
        rec.picture = c.picture || "";
        const rule = applyPicture(i, rec.picture);
        i.classList.toggle("number", rule.kind === "number" || rule.kind === "pattern");
      }
      i.readOnly = !!c.readonly;
      i.disabled = !!c.disabled;
      // What the user is typing stays until the entry is accepted.
      const typing = rec.dirty && document.activeElement === i;
      if (!typing) {
        rec.dirty = false;
        if (i.value !== c.value) i.value = c.value;
      }
      break;
    }
    case "droplist": {
      const s = rec.input;
      s.disabled = !!c.disabled;
      if (w.choosing.has(choiceKey(c))) break;
      const sig = JSON.stringify(c.items || []);
      if (rec.itemsSig !== sig) {
        rec.itemsSig = sig;
        s.textContent = "";
        for (const it of c.items || []) { const o = el("option", null, it); o.value = it; s.append(o); }
      }
      if (c.selected > 0) s.selectedIndex = c.selected - 1;
      else if (c.value) s.value = c.value.trim();
      break;
    }
    case "check": case "radio":
      setLabel(rec, rec.caption, c.text);
      rec.input.disabled = !!c.disabled;
      if (!w.choosing.has(choiceKey(c))) rec.input.checked = !!c.checked;
      break;
    case "button":
      setLabel(rec, rec.el, c.text);
      rec.el.classList.toggle("lookup", (c.text || "").trim() === "...");
      rec.input.disabled = !!c.disabled;
      rec.el.classList.toggle("default", !!c.default);
      break;
    case "list":
      rec.choose = (row) => send(w.view.id, c.number, "choose_row", {number: row});
      rec.take = () => send(w.view.id, c.number, "press");
      drawRows(rec, c);
      break;
    case "progress":
      rec.bar.style.width = Math.max(0, Math.min(100, c.progress)) + "%";
      break;
    case "group": case "option": case "sheet": case "tab":
      setLabel(rec, rec.legend, c.text);
      rec.legend.hidden = !c.text;
      break;
  }
}

// A text area that has a text and no variable is a caption ("Desde" over a column): drawn as
// text, not as a box to type into.
function shown(c) {
  return c.kind === "text" && (c.text || "").trim() && !c.value ? {...c, kind: "string"} : c;
}

// The window's controls again from its last view.
function redraw(w) {
  if (!w.view || !windows.has(w.view.id)) return;
  const m = metrics(w.view);
  for (const c of w.view.controls.map(shown)) {
    const rec = w.ctls.get(c.number);
    if (rec && c.visible && rec.kind === c.kind) refresh(w, rec, c, m);
  }
}

export function drawWindow(view) {
  let w = windows.get(view.id);
  const isNew = !w;
  if (isNew) {
    const panel = makePanel(view.title, () => send(view.id, 0, "close"), "window");
    w = {panel, view: null, ctls: new Map(), area: el("div", "area"), menubar: null, quiet: false,
         choosing: new Map(), focusSent: []};
    panel.el.dataset.window = view.id;
    panel.el.dataset.procedure = view.procedure;
    panel.el.tabIndex = -1;
    panel.el.addEventListener("keydown", (ev) => onKey(w, ev));
    panel.client.append(w.area);
    windows.set(view.id, w);
  }
  if (w.view && w.view.version >= view.version) return;
  const before = w.view;
  w.view = view;
  takeChoices(w, view);
  const m = metrics(view);
  setTitle(w.panel, view.title, view.instance);
  w.panel.client.style.fontSize = m.font + "px";
  drawMenus(w);
  w.area.style.width = view.rect[2] * m.x + "px";
  w.area.style.height = view.rect[3] * m.y + "px";
  for (const c of view.controls.map(shown)) {
    if (c.kind === "menu" || c.kind === "item") continue;
    let rec = w.ctls.get(c.number);
    if (rec && (!c.visible || rec.kind !== c.kind)) {
      if (rec.el.contains(document.activeElement)) focusQuietly(w, w.panel.el);
      rec.el.remove();
      w.ctls.delete(c.number);
      rec = null;
    }
    if (!c.visible) continue;
    if (!rec) {
      rec = make(w, c);
      if (!rec) continue;
      insertInOrder(w, c.number, rec.el);
      w.ctls.set(c.number, rec);
    }
    refresh(w, rec, c, m);
  }
  if (isNew) {
    keepOnDesk(w.panel.el);
    if (!focusControl(w, view.focus)) focusFirst(w);
  } else if (before && view.focus !== before.focus && view.focus > 0) {
    // The focus the views show follows the user's, in the order given: a focus the user gave is
    // the window taking it; one the user did not give, with none of the user's left to come, is
    // the window moving the focus itself. One never taken is forgotten after a while.
    const now = Date.now();
    w.focusSent = w.focusSent.filter((f) => now - f.at < FOCUS_WAIT);
    const taken = w.focusSent.findIndex((f) => f.number === view.focus);
    if (taken >= 0) w.focusSent.splice(0, taken + 1);
    else if (!w.focusSent.length && activePanel() === w.panel.el) focusControl(w, view.focus);
  }
}

export function closeWindow(id) {
  const w = windows.get(id);
  if (!w) return;
  const hadFocus = w.panel.el.contains(document.activeElement);
  w.panel.el.remove();
  windows.delete(id);
  numberTitles();
  if (hadFocus || !activePanel()) activateTopmost();
}

// The frontmost panel that is left gets the focus back, as when a dialog closes.
export function activateTopmost() {
  let best = null;
  for (const p of document.querySelectorAll("#desk .panel"))
    if (!best || Number(p.style.zIndex) > Number(best.style.zIndex)) best = p;
  if (!best) return;
  bringToFront(best);
  const w = windows.get(Number(best.dataset.window));
  if (w) { if (!focusControl(w, w.view.focus)) focusFirst(w); } else best.focus();
}

function visibleControls(w) {
  return w.view.controls.filter((c) => c.visible && !c.disabled && w.ctls.has(c.number));
}

function pressCancel(w) {
  const c = visibleControls(w).find((k) => k.kind === "button" && CANCEL_NAMES.includes(k.name.toLowerCase()));
  if (c) send(w.view.id, c.number, "press");
  else send(w.view.id, 0, "key", {key: "Esc"});
}

// Alt+letter: a button is pressed, a check box or radio chosen, a prompt's entry focused.
function accessKey(w, letter) {
  if (openMenuByLetter(w, letter)) return true;
  const all = visibleControls(w);
  const c = all.find((k) => ["button", "check", "radio", "prompt", "option", "group"].includes(k.kind) &&
                            accessLetter(k.text) === letter);
  if (!c) return false;
  const rec = w.ctls.get(c.number);
  if (c.kind === "button") { rec.input.focus(); send(w.view.id, c.number, "press"); }
  else if (c.kind === "check") { rec.input.focus(); rec.input.click(); }
  else if (c.kind === "radio") { rec.input.focus(); if (!rec.input.checked) rec.input.click(); }
  else {
    const next = all.find((k) => k.number > c.number && focusable(w.ctls.get(k.number)) && k.kind !== "prompt");
    if (next) w.ctls.get(next.number).input.focus();
  }
  return true;
}

function onKey(w, ev) {
  if (menuKey(w, ev)) return;
  if (trapTab(ev, w.panel.el)) return;
  const t = ev.target;
  if (ev.altKey && (ev.key === "F11" || ev.key === "F12")) {
    ev.preventDefault();
    send(w.view.id, 0, "key", {key: "Alt+" + ev.key});
    return;
  }
  if (ev.altKey && !ev.ctrlKey && ev.key.length === 1) {
    if (accessKey(w, ev.key.toLowerCase())) ev.preventDefault();
    return;
  }
  if (ev.key === "Escape") {
    ev.preventDefault();
    closeMenus(w);
    pressCancel(w);
    return;
  }
  if (ev.key === "Enter" && !ev.altKey) {
    if (t.tagName === "TEXTAREA" || t.tagName === "BUTTON") return;  // a new line; the button itself
    ev.preventDefault();
    // The entry's text is taken first, then Enter presses the default button.
    const rec = w.ctls.get(Number(t.dataset.number));
    if (rec && rec.dirty && t.tagName === "INPUT") t.dispatchEvent(new Event("change"));
    send(w.view.id, 0, "key", {key: "Enter"});
  }
}
