// A report's preview: its pages as pictures at the chosen zoom, page by page; printing (through
// the printer zelk has, else the browser prints the PDF of the pages) and the report's own
// commands ("Exportacion").
import {el, keepOnDesk, label, makePanel, numberTitles, post, say, setTitle} from "./dom.js";

export const previews = new Map();  // preview id -> {panel, data}

const ZOOMS = [[-1, "Ajustar al ancho"], [-2, "Página completa"], [50, "50%"], [75, "75%"], [100, "100%"],
               [150, "150%"], [200, "200%"]];
const OWN_ITEMS = 11;  // the preview's own menu items (pages and zooms) are 1..11

export function drawPreview(pv) {
  let entry = previews.get(pv.id);
  const act = (body) => post(`/api/preview/${pv.id}/action`, body, "p" + pv.id);
  if (!entry) {
    const panel = makePanel(pv.title || "Vista previa", () => act({action: "close"}), "preview");
    panel.el.dataset.preview = pv.id;
    panel.el.dataset.procedure = pv.procedure;
    panel.el.tabIndex = -1;
    entry = {panel, data: pv};
    previews.set(pv.id, entry);
    const bar = el("div", "toolbar");
    const button = (text, title, f) => {
      const b = el("button", "tool");
      label(b, text);
      b.title = title;
      b.type = "button";
      b.addEventListener("click", f);
      bar.append(b);
      return b;
    };
    const go = (n) => act({action: "page", number: n});
    button("|\u25c0", "Primera página", () => go(1));
    button("\u25c0", "Página anterior", () => go(entry.data.page - 1));
    entry.where = el("span", "where");
    bar.append(entry.where);
    button("\u25b6", "Página siguiente", () => go(entry.data.page + 1));
    button("\u25b6|", "Última página", () => go(entry.data.pages));
    // "Ir a la página": a page number typed, then Enter.
    const goto = el("input", "gotopage");
    goto.type = "text";
    goto.inputMode = "numeric";
    goto.maxLength = 6;
    goto.placeholder = "Pág.";
    goto.title = "Ir a la página (escriba el número y pulse Intro)";
    goto.setAttribute("aria-label", "Ir a la página");
    goto.addEventListener("input", () => { goto.value = goto.value.replace(/\D/g, ""); });
    goto.addEventListener("keydown", (ev) => {
      if (ev.key !== "Enter") return;
      ev.preventDefault();
      const n = Number(goto.value);
      if (n >= 1) go(Math.min(n, entry.data.pages));
      goto.select();
    });
    bar.append(goto);
    entry.goto = goto;
    bar.append(el("span", "sep"));
    const zoom = el("select", "zoom");
    zoom.title = "Zoom";
    for (const [v, t] of ZOOMS) { const o = el("option", null, t); o.value = v; zoom.append(o); }
    zoom.addEventListener("change", () => act({action: "zoom", number: Number(zoom.value)}));
    bar.append(zoom);
    entry.zoom = zoom;
    bar.append(el("span", "sep"));
    button("&Imprimir", "Imprimir el informe", () => print(entry, act));
    entry.commands = el("span", "commands");
    bar.append(entry.commands);
    bar.append(el("span", "sep"));
    button("&Cerrar", "Cerrar la vista previa", () => act({action: "close"}));
    const page = el("div", "pagearea");
    const img = el("img", "page");
    img.alt = "Página";
    page.append(img);
    entry.img = img;
    entry.page = page;
    panel.client.append(bar, page);
    panel.el.addEventListener("keydown", (ev) => {
      const keys = {PageDown: () => go(entry.data.page + 1), PageUp: () => go(entry.data.page - 1),
                    Home: () => go(1), End: () => go(entry.data.pages), Escape: () => act({action: "close"})};
      if (ev.target.tagName === "SELECT" || !keys[ev.key]) return;
      if (ev.target === entry.goto && ev.key !== "Escape") return;  // the caret moves in the box
      ev.preventDefault();
      keys[ev.key]();
    });
    const d = document.getElementById("desk");
    panel.el.style.width = Math.min(900, d.clientWidth - 40) + "px";
    page.style.height = Math.max(240, d.clientHeight - 140) + "px";
    const k = (previews.size - 1) % 8;  // previews open at once step down and left
    panel.el.style.left = Math.max(0, d.clientWidth - panel.el.offsetWidth - 16 - 28 * k) + "px";
    panel.el.style.top = 8 + 28 * k + "px";
    keepOnDesk(panel.el);
    panel.el.focus();
    // Pages are drawn for this area ("Ajustar al ancho", "Página completa") once the host has it.
    entry.ready = act({action: "viewport", width: page.clientWidth - 24, height: page.clientHeight - 24})
      .catch(() => {});
  }
  entry.data = pv;
  setTitle(entry.panel, (pv.title || "Vista previa") + " - " + pv.procedure, pv.instance);
  entry.where.textContent = `Página ${pv.page || 0} de ${pv.pages}`;
  if (pv.zoom !== undefined) entry.zoom.value = String(pv.zoom);
  const extra = (pv.commands || []).filter((c) => c.id < 1 || c.id > OWN_ITEMS);
  const sig = JSON.stringify(extra);
  if (entry.commandsSig !== sig) {
    entry.commandsSig = sig;
    entry.commands.textContent = "";
    for (const c of extra) {
      const b = el("button", "tool");
      b.type = "button";
      label(b, c.text);
      b.dataset.command = c.id;
      b.addEventListener("click", () => act({action: "command", number: c.id}));
      entry.commands.append(b);
    }
  }
  const src = pv.page > 0 ? `/api/preview/${pv.id}/page/${pv.page}.png?z=${pv.zoom}` : "";
  if (src && entry.shown !== src) {
    entry.shown = src;
    entry.ready.then(() => {
      if (entry.shown !== src) return;  // a later page or zoom came first
      entry.img.src = src + "&t=" + Date.now();
      entry.page.scrollTop = 0;
    });
  }
  entry.img.dataset.page = pv.page || 0;
}

function print(entry, act) {
  const pv = entry.data;
  if (pv.printer) {
    say("Enviando el informe a " + pv.printer + "…");
    act({action: "print"});
    return;
  }
  // No printer here: the browser shows the PDF of the pages and prints it.
  say("No hay ninguna impresora instalada: imprima el PDF desde el navegador.");
  window.open(`/api/preview/${pv.id}/document.pdf`, "_blank", "noopener");
}

export function closePreview(id) {
  const p = previews.get(id);
  if (!p) return;
  p.panel.el.remove();
  previews.delete(id);
  numberTitles();
}
