// The module in the browser: draws each open window from its view and sends the user's input back.
const desk = document.getElementById("desk");
const statusBar = document.getElementById("status");
const panels = new Map();   // window id -> {el, view}
const previews = new Map(); // preview id -> {el, data}
const boxes = new Map();    // message id -> element
let seq = 0;
let topZ = 10;

async function post(path, body) {
  const r = await fetch(path, {method: "POST", headers: {"Content-Type": "application/json"},
                               body: JSON.stringify(body), credentials: "same-origin"});
  if (!r.ok) {
    let why = r.statusText;
    try { why = (await r.json()).error; } catch (e) { /* not JSON */ }
    statusBar.textContent = why;
  }
  return r.ok;
}
const send = (win, control, kind, extra = {}) => post("/api/input", {window: win, control, kind, ...extra});

function el(tag, cls, text) {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}

// "&Informe" -> "Informe" with the access letter underlined; returns the letter.
function label(target, text) {
  target.textContent = "";
  const i = text.indexOf("&");
  if (i < 0 || i + 1 >= text.length) { target.textContent = text; return null; }
  target.append(text.slice(0, i));
  target.append(el("u", null, text[i + 1]));
  target.append(text.slice(i + 2).replaceAll("&", ""));
  return text[i + 1].toLowerCase();
}

function scale(view) {
  const pt = view.font && view.font.size ? view.font.size : 8;
  return {x: 1.5 * pt / 8, y: 1.625 * pt / 8};
}

function place(e, rect, s) {
  e.style.left = rect[0] * s.x + "px";
  e.style.top = rect[1] * s.y + "px";
  if (rect[2]) e.style.width = rect[2] * s.x + "px";
  if (rect[3]) e.style.height = rect[3] * s.y + "px";
}

function bringToFront(panel) {
  panel.style.zIndex = ++topZ;
  for (const p of desk.querySelectorAll(".panel")) p.classList.toggle("active", p === panel);
}

function makePanel(title, onClose) {
  const p = el("div", "panel");
  const bar = el("div", "titlebar");
  const t = el("span", null, title);
  const x = el("button", null, "×");
  x.title = "Cerrar";
  x.addEventListener("click", onClose);
  bar.append(t, x);
  p.append(bar, el("div", "client"));
  const n = panels.size + previews.size;
  p.style.left = 30 + 28 * n + "px";
  p.style.top = 20 + 24 * n + "px";
  bar.addEventListener("pointerdown", (ev) => {
    if (ev.target === x) return;
    const dx = ev.clientX - p.offsetLeft, dy = ev.clientY - p.offsetTop;
    const move = (m) => { p.style.left = m.clientX - dx + "px"; p.style.top = Math.max(0, m.clientY - dy) + "px"; };
    const up = () => { window.removeEventListener("pointermove", move); window.removeEventListener("pointerup", up); };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  });
  p.addEventListener("pointerdown", () => bringToFront(p));
  desk.append(p);
  bringToFront(p);
  return p;
}

function buildMenus(view, parentNumber, container, top) {
  for (const c of view.controls) {
    if (c.parent !== parentNumber || !c.visible) continue;
    if (c.kind === "menu") {
      const m = el("div", top ? "menu" : "submenu");
      label(m, c.text);
      const drop = el("div", "dropdown");
      drop.hidden = true;
      buildMenus(view, c.number, drop, false);
      m.append(drop);
      m.addEventListener(top ? "click" : "mouseenter", (ev) => {
        ev.stopPropagation();
        if (top) for (const o of container.querySelectorAll(":scope > .menu > .dropdown")) if (o !== drop) o.hidden = true;
        drop.hidden = top ? !drop.hidden : false;
      });
      if (!top) m.addEventListener("mouseleave", () => { drop.hidden = true; });
      container.append(m);
    } else if (c.kind === "item") {
      const it = el("div", "item" + (c.disabled ? " disabled" : ""));
      label(it, c.text);
      it.addEventListener("click", (ev) => {
        ev.stopPropagation();
        for (const d of container.closest(".menubar").querySelectorAll(".dropdown")) d.hidden = true;
        send(view.id, c.number, "press");
      });
      container.append(it);
    }
  }
}

function control(view, c, s) {
  const id = view.id;
  let e;
  switch (c.kind) {
    case "prompt": case "string":
      e = el("div", "ctl " + c.kind); label(e, c.value && c.kind === "string" ? c.value : c.text); break;
    case "entry": case "text":
      e = el(c.kind === "text" ? "textarea" : "input", "ctl");
      e.value = c.value;
      e.readOnly = c.readonly;
      e.addEventListener("change", () => send(id, c.number, "type", {text: e.value}));
      e.addEventListener("focus", () => send(id, c.number, "focus"));
      break;
    case "droplist":
      e = el("select", "ctl");
      for (const it of c.items || []) { const o = el("option", null, it); o.value = it; e.append(o); }
      if (c.selected > 0) e.selectedIndex = c.selected - 1; else if (c.value) e.value = c.value.trim();
      e.addEventListener("change", () => send(id, c.number, "choose", {text: e.value}));
      break;
    case "check": case "radio": {
      e = el("label", "ctl");
      const b = el("input");
      b.type = c.kind === "check" ? "checkbox" : "radio";
      b.name = "w" + id + "_" + c.parent;
      b.checked = c.checked;
      b.disabled = c.disabled;
      const t = el("span");
      label(t, c.text);
      e.append(b, t);
      b.addEventListener("change", () => c.kind === "check" ? send(id, c.number, "check", {on: b.checked})
                                                              : send(id, c.number, "choose", {text: c.text}));
      break;
    }
    case "button":
      e = el("button", "ctl");
      label(e, c.text);
      if (c.tip) e.title = c.tip;
      e.addEventListener("click", () => send(id, c.number, "press"));
      break;
    case "list": {
      e = el("div", "ctl listbox");
      const t = el("table", "list");
      if (c.headings) { const tr = el("tr"); for (const h of c.headings) tr.append(el("th", null, h)); t.append(tr); }
      (c.rows || []).forEach((row, i) => {
        const tr = el("tr", c.selected === i + 1 ? "sel" : "");
        for (const cell of row) tr.append(el("td", null, cell));
        tr.addEventListener("click", () => send(id, c.number, "choose_row", {number: i + 1}));
        tr.addEventListener("dblclick", () => send(id, c.number, "press"));
        t.append(tr);
      });
      e.append(t);
      break;
    }
    case "progress":
      e = el("div", "ctl progress");
      e.append(el("div"));
      e.firstChild.style.width = Math.max(0, Math.min(100, c.progress)) + "%";
      break;
    case "group": case "option": case "sheet": case "tab":
      e = el("fieldset", "ctl group");
      if (c.text) { const l = el("legend"); label(l, c.text); e.append(l); }
      break;
    case "image":
      e = el("div", "ctl"); break;
    default:
      return null;
  }
  if (c.disabled && "disabled" in e) e.disabled = true;
  if (c.tip) e.title = c.tip;
  e.dataset.number = c.number;
  place(e, c.rect, s);
  return e;
}

function drawWindow(view) {
  let entry = panels.get(view.id);
  if (!entry) {
    const p = makePanel(view.title, () => send(view.id, 0, "close"));
    p.tabIndex = -1;
    p.addEventListener("keydown", (ev) => keyFor(view.id, ev));
    entry = {el: p};
    panels.set(view.id, entry);
  }
  if (entry.view && entry.view.version >= view.version) return;
  entry.view = view;
  const p = entry.el;
  p.querySelector(".titlebar span").textContent = view.title;
  const client = p.querySelector(".client");
  const focused = document.activeElement && client.contains(document.activeElement) ? document.activeElement.dataset.number : null;
  client.textContent = "";
  const s = scale(view);
  if (view.controls.some((c) => c.kind === "menu" && c.parent === 0)) {
    const bar = el("div", "menubar");
    buildMenus(view, 0, bar, true);
    client.append(bar);
  }
  const area = el("div");
  area.style.position = "relative";
  area.style.width = view.rect[2] * s.x + "px";
  area.style.height = view.rect[3] * s.y + "px";
  const made = new Map();
  for (const c of view.controls) {
    if (!c.visible || c.kind === "menu" || c.kind === "item") continue;
    const e = control(view, c, s);
    if (!e) continue;
    made.set(c.number, e);
    (made.get(c.parent) || area).append(e);
  }
  client.append(area);
  if (focused && made.get(Number(focused))) made.get(Number(focused)).focus();
}

function keyFor(id, ev) {
  let key = null;
  if (ev.altKey && ev.key === "F11") key = "Alt+F11";
  else if (ev.altKey && ev.key === "F12") key = "Alt+F12";
  else if (ev.key === "Enter" && ev.target.tagName !== "TEXTAREA" && ev.target.tagName !== "BUTTON") key = "Enter";
  else if (ev.key === "Escape") key = "Esc";
  if (ev.altKey && ev.key.length === 1) {
    const v = panels.get(id).view;
    const c = v.controls.find((k) => k.visible && !k.disabled && k.kind === "button" &&
                                     /&(.)/.exec(k.text)?.[1].toLowerCase() === ev.key.toLowerCase());
    if (c) { ev.preventDefault(); send(id, c.number, "press"); return; }
  }
  if (!key) return;
  ev.preventDefault();
  if (key === "Enter" && ev.target.tagName === "INPUT" && ev.target.type !== "checkbox") ev.target.dispatchEvent(new Event("change"));
  send(id, 0, "key", {key});
}

function showMessage(m) {
  if (boxes.has(m.id)) return;
  const modal = el("div", "modal");
  const box = el("div", "box");
  const bar = el("div", "titlebar", m.caption || "ZELK");
  const text = el("div", "text");
  for (const line of m.lines) text.append(el("div", null, line));
  const buttons = el("div", "buttons");
  const names = {Ok: "Aceptar", Yes: "Sí", No: "No", Abort: "Anular", Retry: "Reintentar", Ignore: "Omitir", Cancel: "Cancelar"};
  for (const b of m.buttons) {
    const btn = el("button", null, names[b] || b);
    btn.addEventListener("click", () => post("/api/answer", {id: m.id, button: b}));
    buttons.append(btn);
    if (b === (m.default || m.buttons[0])) setTimeout(() => btn.focus(), 0);
  }
  box.append(bar, text, buttons);
  modal.append(box);
  document.body.append(modal);
  boxes.set(m.id, modal);
}

function drawPreview(pv) {
  let entry = previews.get(pv.id);
  const act = (body) => post(`/api/preview/${pv.id}/action`, body);
  if (!entry) {
    const p = makePanel("Vista previa: " + pv.title, () => act({action: "close"}));
    p.style.width = "760px";
    entry = {el: p};
    previews.set(pv.id, entry);
    const client = p.querySelector(".client");
    const bar = el("div", "pvbar");
    const b = (text, f) => { const x = el("button", null, text); x.addEventListener("click", f); bar.append(x); return x; };
    b("◀ Anterior", () => act({action: "page", number: entry.data.page - 1}));
    const where = el("span", "where");
    bar.append(where);
    b("Siguiente ▶", () => act({action: "page", number: entry.data.page + 1}));
    b("Última", () => act({action: "page", number: entry.data.pages}));
    const zoom = el("select");
    for (const [v, t] of [[-1, "Ajustar al ancho"], [-2, "Página completa"], [50, "50%"], [75, "75%"], [100, "100%"], [150, "150%"], [200, "200%"]]) {
      const o = el("option", null, t); o.value = v; zoom.append(o);
    }
    zoom.addEventListener("change", () => act({action: "zoom", number: Number(zoom.value)}));
    bar.append(zoom);
    b("Imprimir", () => act({action: "print"}));
    // The preview's own menu items (navigation, zoom, "Exportacion") as one drop list.
    const more = el("select");
    const head = el("option", null, "Menú…");
    head.value = "";
    more.append(head);
    for (const c of pv.commands) { const o = el("option", null, c.text.replaceAll("&", "")); o.value = c.id; more.append(o); }
    more.addEventListener("change", () => {
      if (more.value !== "") act({action: "command", number: Number(more.value)});
      more.value = "";
    });
    bar.append(more);
    const page = el("div", "pvpage");
    page.style.height = "560px";
    const img = el("img");
    img.alt = "Página";
    page.append(img);
    client.append(bar, page);
    act({action: "viewport", width: 740, height: 540});
  }
  entry.data = pv;
  const p = entry.el;
  p.querySelector(".where").textContent = ` Página ${pv.page || 0} de ${pv.pages} `;
  const sel = p.querySelector(".pvbar select");
  if (pv.zoom !== undefined) sel.value = String(pv.zoom);
  if (pv.page > 0) p.querySelector("img").src = `/api/preview/${pv.id}/page/${pv.page}.png?z=${pv.zoom}&t=${Date.now()}`;
}

function showFile(f) {
  const bar = document.getElementById("files");
  bar.hidden = false;
  const list = document.getElementById("filelist");
  if (f.index === undefined) { list.append(el("span", null, f.name + " ")); return; }
  const a = el("a", null, f.name);
  a.href = `/api/files/${f.index}`;
  a.download = f.name;
  a.title = f.description;
  list.append(a);
}

function apply(e) {
  switch (e.type) {
    case "window": drawWindow(e.view); break;
    case "closed": { const p = panels.get(e.id); if (p) { p.el.remove(); panels.delete(e.id); } break; }
    case "message": showMessage(e); break;
    case "message_closed": { const b = boxes.get(e.id); if (b) { b.remove(); boxes.delete(e.id); } break; }
    case "preview": drawPreview(e.preview); break;
    case "preview_closed": { const p = previews.get(e.id); if (p) { p.el.remove(); previews.delete(e.id); } break; }
    case "file": showFile(e); break;
    case "clipboard":
      statusBar.textContent = "Copiado al portapapeles: " + e.text;
      if (navigator.clipboard) navigator.clipboard.writeText(e.text).catch(() => {});
      break;
  }
}

async function loadState() {
  const s = await (await fetch("/api/state")).json();
  for (const p of panels.values()) p.el.remove();
  for (const p of previews.values()) p.el.remove();
  for (const b of boxes.values()) b.remove();
  panels.clear(); previews.clear(); boxes.clear();
  document.getElementById("filelist").textContent = "";
  s.windows.forEach(drawWindow);
  s.previews.forEach(drawPreview);
  s.messages.forEach(showMessage);
  s.files.forEach(showFile);
  seq = s.seq;
}

async function poll() {
  await loadState();
  for (;;) {
    try {
      const r = await fetch(`/api/events?after=${seq}`);
      if (r.status === 401) { statusBar.textContent = "La sesión no es válida: abra la dirección que mostró zelk."; return; }
      const d = await r.json();
      if (d.reset) { await loadState(); continue; }
      d.events.forEach(apply);
      seq = d.seq;
      if (d.ended) { statusBar.textContent = "ZELK terminó."; return; }
      if (!panels.size && !previews.size) statusBar.textContent = "Todas las ventanas se cerraron.";
    } catch (err) {
      statusBar.textContent = "Sin conexión con zelk.";
      await new Promise((ok) => setTimeout(ok, 2000));
    }
  }
}

document.addEventListener("click", () => { for (const d of document.querySelectorAll(".menubar .dropdown")) d.hidden = true; });
poll();
