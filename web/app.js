// The module in the browser: the desk with every open window, box and preview, kept up to date
// from zelk's events (long polling), and the files the run offers.
import {activateTopmost, closeWindow, drawWindow, windows} from "./window.js";
import {closePreview, drawPreview, previews} from "./preview.js";
import {el, post, say, trapTab} from "./dom.js";

const boxes = new Map();  // message id -> element
let seq = 0;

const BUTTON_TEXT = {Ok: "Aceptar", Yes: "Sí", No: "No", Abort: "Anular", Retry: "Reintentar", Ignore: "Omitir",
                     Cancel: "Cancelar"};
const ICON_CLASS = {1: "information", 2: "question", 3: "exclamation", 4: "hand"};

// A message box: modal over the desk; Enter takes the focused button (the default one at first),
// Esc the box's Cancel (or its only button).
function showMessage(m) {
  if (boxes.has(m.id)) return;
  const modal = el("div", "modal");
  const box = el("div", "box");
  box.setAttribute("role", "alertdialog");
  const bar = el("div", "titlebar");
  bar.append(el("span", "title", m.caption || "ZELK"));
  const body = el("div", "body");
  const icon = el("div", "icon " + (ICON_CLASS[m.icon] || "none"));
  const text = el("div", "text");
  for (const line of m.lines) text.append(el("div", null, line === "" ? "\u00a0" : line));
  body.append(icon, text);
  const buttons = el("div", "buttons");
  const answer = (b) => post("/api/answer", {id: m.id, button: b}, "answer");
  let first = null;
  for (const b of m.buttons) {
    const btn = el("button", null, BUTTON_TEXT[b] || b);
    btn.type = "button";
    btn.dataset.button = b;
    btn.addEventListener("click", () => answer(b));
    buttons.append(btn);
    if (b === (m.default || m.buttons[0])) first = btn;
  }
  box.append(bar, body, buttons);
  box.addEventListener("keydown", (ev) => {
    if (trapTab(ev, box)) return;
    if (ev.key === "Escape") {
      ev.preventDefault();
      if (m.buttons.includes("Cancel")) answer("Cancel");
      else if (m.buttons.length === 1) answer(m.buttons[0]);
    }
  });
  modal.append(box);
  document.body.append(modal);
  boxes.set(m.id, modal);
  if (first) first.focus();
}

function closeMessage(id) {
  const b = boxes.get(id);
  if (!b) return;
  b.remove();
  boxes.delete(id);
  if (!boxes.size) activateTopmost();
}

// Every file the run wrote is a download link, each once (a file offered again takes its newer
// description); a file that is not the run's own is only named.
function showFile(f) {
  const bar = document.getElementById("files");
  bar.hidden = false;
  const list = document.getElementById("filelist");
  if (f.index === undefined) { list.append(el("span", "file", f.name)); return; }
  let a = list.querySelector(`a[data-index="${f.index}"]`);
  if (a) { a.title = f.description; return; }
  a = el("a", "file", f.name);
  a.href = `/api/files/${f.index}`;
  a.download = f.name;
  a.title = f.description;
  a.dataset.index = f.index;
  list.append(a);
  say("Archivo listo para descargar: " + f.name);
}

function apply(e) {
  switch (e.type) {
    case "window": drawWindow(e.view); break;
    case "closed": closeWindow(e.id); break;
    case "message": showMessage(e); break;
    case "message_closed": closeMessage(e.id); break;
    case "preview": drawPreview(e.preview); break;
    case "preview_closed": closePreview(e.id); activateTopmost(); break;
    case "file": showFile(e); break;
    case "clipboard":
      say("Copiado al portapapeles: " + e.text);
      if (navigator.clipboard) navigator.clipboard.writeText(e.text).catch(() => {});
      break;
  }
}

async function loadState() {
  const s = await (await fetch("/api/state")).json();
  for (const id of [...windows.keys()]) closeWindow(id);
  for (const id of [...previews.keys()]) closePreview(id);
  for (const id of [...boxes.keys()]) closeMessage(id);
  document.getElementById("filelist").textContent = "";
  s.windows.forEach(drawWindow);
  s.previews.forEach(drawPreview);
  s.messages.forEach(showMessage);
  s.files.forEach(showFile);
  seq = s.seq;
}

async function poll() {
  for (;;) {
    try {
      await loadState();
      break;
    } catch (err) {
      say("Sin conexión con zelk.");
      await new Promise((ok) => setTimeout(ok, 2000));
    }
  }
  document.body.dataset.ready = "1";
  for (;;) {
    try {
      const r = await fetch(`/api/events?after=${seq}`);
      if (r.status === 401) { say("La sesión no es válida: abra la dirección que mostró zelk."); return; }
      const d = await r.json();
      if (d.reset) { await loadState(); continue; }
      for (const e of d.events) {
        try { apply(e); } catch (err) { console.error("zelk: event", e.type, err); }
      }
      seq = d.seq;
      if (d.ended) { say("ZELK terminó."); return; }
      if (!windows.size && !previews.size) say("Todas las ventanas se cerraron.");
    } catch (err) {
      say("Sin conexión con zelk.");
      await new Promise((ok) => setTimeout(ok, 2000));
    }
  }
}

poll();
