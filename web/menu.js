// A window's menu bar: menus with submenus, opened by click, hover or Alt+letter, walked with the
// arrow keys; an item is taken with a click, Enter or its letter.
import {accessLetter, el, label, send} from "./dom.js";

function menuSig(view) {
  return JSON.stringify(view.controls.filter((c) => c.kind === "menu" || c.kind === "item")
    .map((c) => [c.number, c.parent, c.text, c.visible, c.disabled]));
}

export function drawMenus(w) {
  const view = w.view;
  const sig = menuSig(view);
  if (sig === w.menuSig) return;
  w.menuSig = sig;
  if (w.menubar) w.menubar.remove();
  w.menubar = null;
  if (!view.controls.some((c) => c.kind === "menu" && c.parent === 0)) return;
  const bar = el("div", "menubar");
  build(w, 0, bar, true);
  w.panel.client.prepend(bar);
  w.menubar = bar;
}

function build(w, parent, container, top) {
  for (const c of w.view.controls) {
    if (c.parent !== parent || !c.visible || (c.kind !== "menu" && c.kind !== "item")) continue;
    const entry = el("div", (c.kind === "menu" ? (top ? "menu" : "submenu") : "item") + (c.disabled ? " disabled" : ""));
    entry.dataset.number = c.number;
    entry.dataset.letter = accessLetter(c.text) || "";
    const text = el("span");
    label(text, c.text.trimEnd());
    entry.append(text);
    if (c.kind === "menu") {
      const drop = el("div", "dropdown");
      drop.hidden = true;
      build(w, c.number, drop, false);
      entry.append(drop);
      if (top) {
        entry.addEventListener("click", (ev) => {
          if (ev.target.closest(".dropdown")) return;
          ev.stopPropagation();
          if (c.disabled) return;
          if (drop.hidden) openTop(w, entry); else closeMenus(w);
        });
        entry.addEventListener("mouseenter", () => { if (w.menubar.querySelector(".menu.open") && !entry.classList.contains("open")) openTop(w, entry); });
      } else {
        entry.addEventListener("mouseenter", () => {
          highlight(entry);
          if (!c.disabled) openSub(entry);
        });
        entry.addEventListener("mouseleave", () => closeSub(entry));
      }
    } else {
      entry.addEventListener("click", (ev) => { ev.stopPropagation(); take(w, entry); });
      entry.addEventListener("mouseenter", () => {
        highlight(entry);
        for (const o of entry.parentElement.querySelectorAll(":scope > .submenu.open")) closeSub(o);
      });
    }
    container.append(entry);
  }
}

function openTop(w, menu) {
  closeMenus(w);
  menu.classList.add("open");
  const drop = menu.querySelector(":scope > .dropdown");
  drop.hidden = false;
  const first = drop.querySelector(":scope > .item:not(.disabled), :scope > .submenu:not(.disabled)");
  if (first) highlight(first);
}

function openSub(sub) {
  sub.classList.add("open");
  sub.querySelector(":scope > .dropdown").hidden = false;
}

function closeSub(sub) {
  sub.classList.remove("open");
  const d = sub.querySelector(":scope > .dropdown");
  d.hidden = true;
  for (const o of d.querySelectorAll(".dropdown")) o.hidden = true;
  for (const o of d.querySelectorAll(".open, .hl")) o.classList.remove("open", "hl");
}

export function closeMenus(w) {
  if (!w.menubar) return;
  for (const d of w.menubar.querySelectorAll(".dropdown")) d.hidden = true;
  for (const o of w.menubar.querySelectorAll(".open, .hl")) o.classList.remove("open", "hl");
}

function highlight(entry) {
  for (const o of entry.parentElement.querySelectorAll(":scope > .hl")) o.classList.remove("hl");
  for (const o of entry.parentElement.querySelectorAll(":scope > .submenu.open"))
    if (o !== entry) closeSub(o);
  entry.classList.add("hl");
}

function take(w, item) {
  if (item.classList.contains("disabled")) return;
  closeMenus(w);
  send(w.view.id, Number(item.dataset.number), "press");
}

// The dropdown the keyboard works in: the deepest one open.
function deepest(w) {
  const open = [...w.menubar.querySelectorAll(".dropdown:not([hidden])")];
  return open.length ? open[open.length - 1] : null;
}

export function openMenuByLetter(w, letter) {
  if (!w.menubar) return false;
  const menu = [...w.menubar.querySelectorAll(":scope > .menu:not(.disabled)")].find((m) => m.dataset.letter === letter);
  if (!menu) return false;
  openTop(w, menu);
  return true;
}

// Keys while a menu is open; true when the key was the menu's.
export function menuKey(w, ev) {
  if (!w.menubar) return false;
  const drop = deepest(w);
  if (!drop) return false;
  const entries = [...drop.querySelectorAll(":scope > .item, :scope > .submenu")].filter((e) => !e.classList.contains("disabled"));
  const hl = drop.querySelector(":scope > .hl");
  const i = entries.indexOf(hl);
  const enter = (e) => {
    if (e.classList.contains("submenu")) {
      openSub(e);
      const first = e.querySelector(":scope > .dropdown > .item:not(.disabled), :scope > .dropdown > .submenu:not(.disabled)");
      if (first) highlight(first);
    } else {
      take(w, e);
    }
  };
  const key = ev.key;
  if (key === "ArrowDown" || key === "ArrowUp") {
    if (entries.length) highlight(entries[(i + (key === "ArrowDown" ? 1 : entries.length - 1)) % entries.length]);
  } else if (key === "Enter" || key === "ArrowRight") {
    if (hl && (key === "Enter" || hl.classList.contains("submenu"))) enter(hl);
  } else if (key === "Escape" || key === "ArrowLeft") {
    const sub = drop.parentElement;
    if (sub.classList.contains("submenu")) closeSub(sub); else if (key === "Escape") closeMenus(w);
  } else if (key.length === 1 && !ev.ctrlKey) {
    const e = entries.find((x) => x.dataset.letter === key.toLowerCase());
    if (!e) return false;
    highlight(e);
    enter(e);
  } else {
    return false;
  }
  ev.preventDefault();
  ev.stopPropagation();
  return true;
}

document.addEventListener("click", (ev) => {
  for (const bar of document.querySelectorAll(".menubar"))
    if (!bar.contains(ev.target)) {
      for (const d of bar.querySelectorAll(".dropdown")) d.hidden = true;
      for (const o of bar.querySelectorAll(".open, .hl")) o.classList.remove("open", "hl");
    }
});
