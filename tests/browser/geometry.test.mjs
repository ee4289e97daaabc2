// Every window and dialog of the product drawn as its layout means, in chromium at 1366x768: each
// layout file's windows are shown by the gallery and measured one by one. The window lies within
// the screen and every control within the window (and within the frame that holds it); no two
// controls overlap unless a frame holds the other; every prompt is drawn as a whole text and
// stands by what it names; every entry lies on the row of its prompt; a list shows its page of
// rows whole, with its scroll bar. An entry may stand under a column heading instead of beside a
// prompt. A screenshot of each window
// goes to BUILD_DIR/screenshots/geometry/.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {test} from "node:test";
import {openBrowser, productLayouts, shots, startGallery} from "./support.mjs";

// Measures the panel of `win` alone at the desk's top left corner; the problems found, as texts.
function measure({win, labels}) {
  const INPUTS = ["entry", "text", "droplist", "list", "check", "radio", "option", "button", "progress"];
  const FRAMES = ["group", "option", "sheet", "tab"];
  const problems = [];
  const panels = [...document.querySelectorAll("#desk .panel")];
  const panel = panels.find((p) => p.dataset.procedure === win.name);
  if (!panel) return ["the window is not shown"];
  for (const p of panels) p.style.display = p === panel ? "" : "none";
  panel.style.left = "0px";
  panel.style.top = "0px";
  const desk = document.getElementById("desk").getBoundingClientRect();
  const box = panel.getBoundingClientRect();
  if (box.right > desk.right + 0.5 || box.bottom > desk.bottom + 0.5)
    problems.push(`the window (${Math.round(box.width)}x${Math.round(box.height)} px) does not fit the ` +
                  `${Math.round(desk.width)}x${Math.round(desk.height)} px screen`);
  const area = panel.querySelector(".area").getBoundingClientRect();

  const byNumber = new Map(win.controls.map((c) => [c.number, c]));
  const shown = [];
  for (const e of panel.querySelectorAll(".area > [data-number]")) {
    const c = byNumber.get(Number(e.dataset.number));
    if (c) shown.push({c, e, r: e.getBoundingClientRect(), label: labels[c.number] || `${c.kind} ${c.number}`});
  }
  const inside = (r, o) => r.left >= o.left - 0.5 && r.right <= o.right + 0.5 && r.top >= o.top - 0.5 &&
                           r.bottom <= o.bottom + 0.5;
  const holds = (outer, inner) => {  // outer is a frame around inner
    for (let p = inner.c.parent; p; p = (byNumber.get(p) || {}).parent) if (p === outer.c.number) return true;
    return false;
  };
  const isLabel = (c) => c.kind === "prompt" || (c.kind === "string" && !c.use);
  const isInput = (c) => INPUTS.includes(c.kind) || (c.kind === "string" && !!c.use);
  const middle = (r) => (r.top + r.bottom) / 2;

  for (const s of shown) {
    const {c, e, r} = s;
    if (!inside(r, area)) problems.push(`${s.label} lies outside the window`);
    const frame = shown.find((o) => o.c.number === c.parent);
    if (frame && !inside(r, frame.r)) problems.push(`${s.label} lies outside its frame ${frame.label}`);
    // A caption is text: never a box to type into, and shown whole.
    if (c.text && c.text.trim() && !c.use && ["entry", "text", "prompt", "string"].includes(c.kind) &&
        e.matches("input, textarea"))
      problems.push(`${s.label} is drawn as a box to type into`);
    const caption = e.matches("label") ? e.querySelector("span") : e.matches("fieldset") ? e.querySelector("legend") : e;
    if (["prompt", "string", "button"].includes(c.kind) && e.scrollWidth > e.clientWidth + 1)
      problems.push(`${s.label} is cut (${e.scrollWidth} px of text in ${e.clientWidth} px)`);
    if (["check", "radio", "group", "option"].includes(c.kind) && caption && caption.textContent.trim() &&
        caption.getBoundingClientRect().right > r.right + 1)
      problems.push(`${s.label} is cut: its text reaches past the control`);
    // A list shows its whole page of rows beside its scroll bar; every column too, unless the layout
    // sets the list's width and its columns' (a wider table then scrolls sideways).
    const rows = c.kind === "list" && e.querySelector(".rows");
    const setWidths = c.at && c.at[2] && (c.columns || []).every((col) => col.width);
    if (rows && (rows.scrollHeight > rows.clientHeight + 1 || (!setWidths && rows.scrollWidth > rows.clientWidth + 1)))
      problems.push(`${s.label} does not show its page of rows whole (${rows.scrollWidth}x${rows.scrollHeight} px ` +
                    `in ${rows.clientWidth}x${rows.clientHeight} px)`);
    if (c.kind === "list" && !e.querySelector(".scrollbar")) problems.push(`${s.label} has no scroll bar`);
  }
  for (let i = 0; i < shown.length; i++)
    for (let j = i + 1; j < shown.length; j++) {
      const a = shown[i], b = shown[j];
      if (holds(a, b) || holds(b, a)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w > 1 && h > 1) problems.push(`${a.label} and ${b.label} overlap`);
    }
  // Prompts and entries by rows: an entry has its prompt on its left; a prompt has what it names on
  // its right, or below it when it heads a column.
  for (const s of shown) {
    const siblings = shown.filter((o) => o !== s && o.c.parent === s.c.parent);
    if (s.c.kind === "entry" || s.c.kind === "droplist") {
      const prompt = siblings.find((o) => isLabel(o.c) && o.c.text && o.c.text.trim() &&
                                          middle(o.r) >= s.r.top - 2 && middle(o.r) <= s.r.bottom + 2 &&
                                          o.r.right <= s.r.left + 2);
      const heading = siblings.find((o) => isLabel(o.c) && o.c.text && o.c.text.trim() &&
                                           o.r.bottom <= s.r.top + 2 && s.r.top - o.r.bottom <= o.r.height &&
                                           Math.min(o.r.right, s.r.right) - Math.max(o.r.left, s.r.left) > 4);
      if (!prompt && !heading) problems.push(`${s.label} has neither a prompt on its row nor a heading over it`);
    }
    if (isLabel(s.c) && s.c.text && s.c.text.trim()) {
      const beside = siblings.find((o) => isInput(o.c) && middle(o.r) >= s.r.top - 2 && middle(o.r) <= s.r.bottom + 2 &&
                                          o.r.left >= s.r.right - 2);
      const below = siblings.find((o) => isInput(o.c) && o.r.top >= s.r.bottom - 2 && o.r.top <= s.r.bottom + s.r.height &&
                                         Math.min(o.r.right, s.r.right) - Math.max(o.r.left, s.r.left) > 4);
      if (!beside && !below) problems.push(`${s.label} stands alone: nothing beside or below it`);
    }
  }
  return problems;
}

test("every window and dialog is drawn as its layout means, at 1366x768", async () => {
  const gallery = await startGallery();
  const {browser, page, problems: pageProblems} = await openBrowser({width: 1366, height: 768});
  const dir = path.join(shots, "geometry");
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  try {
    const layouts = productLayouts();
    assert.ok(layouts.length > 20, `${layouts.length} window layouts found`);
    // Every window of every layout file is in the gallery: a library that brings new layouts is
    // measured too.
    const missing = layouts.filter((w) => !gallery.names.includes(w.name)).map((w) => `${w.name} (${w.file})`);
    assert.deepEqual(missing, [], "windows the gallery does not show");
    await page.goto(gallery.url);
    await page.waitForFunction((n) => document.querySelectorAll("#desk .panel").length >= n, layouts.length,
                               {timeout: 30000});
    const found = [];
    for (const win of layouts) {
      const labels = {};
      for (const c of win.controls)
        labels[c.number] = `${c.kind} ${c.number}` + (c.name ? ` ${c.name}` : c.use ? ` ?${c.use}` : "") +
                           (c.text ? ` "${c.text}"` : "");
      const problems = await page.evaluate(measure, {win, labels});
      const panel = page.locator(`#desk .panel[data-procedure="${win.name}"]`);
      await panel.screenshot({path: path.join(dir, win.name.replace("/", "-") + ".png")}).catch(() => {});
      for (const p of problems) found.push(`${win.name} (${win.title}): ${p}`);
    }
    assert.ok(!found.length, `${found.length} faults:\n${found.join("\n")}`);
    assert.deepEqual(pageProblems, []);
  } finally {
    await browser.close();
    gallery.stop();
  }
});
