// The clerk's way through the module in a real browser: the menu, the period-range window and its
// selection lists, the destination dialog, the progress window, the preview (its page box),
// printing, the export and every file of a run downloaded; two windows running reports at once,
// their titles numbered; the period list with its locator, wheel and scroll bar.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {test} from "node:test";
import {openBrowser, pdfFirstPageText, pdfText, readXlsx, screenshot, shots, startZelk} from "./support.mjs";

const WAIT = {timeout: 30000};
let failures = 0;

function desk(page) {
  const panel = (procedure) => page.locator(`.panel[data-procedure='${procedure}']`);
  const control = (win, name) => win.locator(`[data-name='${name}']`);
  const input = (win, name) => win.locator(`[data-name='${name}']`).locator("xpath=self::input|self::select|.//input").first();
  const focused = () => page.evaluate(() => {
    const a = document.activeElement;
    const c = a && a.closest("[data-name]");
    return c ? c.dataset.name : a ? a.tagName : null;
  });
  return {panel, control, input, focused};
}

async function openPeriodWindow(page, d) {
  await d.panel("WELK:MNU").locator(".titlebar .title").click();
  await page.locator(".menubar > .menu", {hasText: "Informes"}).click();
  await page.locator(".submenu", {hasText: "Acumulados"}).hover();
  await page.locator(".item", {hasText: "Por Períodos entre Rangos"}).click();
}

// Payroll 01 and the periods January to March 2023 through the lists; the concept range typed.
async function fillParameters(page, d, win) {
  await win.locator(".titlebar .title").click();
  await d.control(win, "?CallLookup").click();
  let list = d.panel("NOM:SLCNOM");
  await list.waitFor(WAIT);
  await list.locator("tbody tr", {hasText: "Nómina mensual administrativa"}).click();
  await list.locator("button", {hasText: "Seleccionar"}).click();
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:TIPO_NOM"), "01");
  await assertValue(d.input(win, "?GLO:CLASE_NOM"), "01");

  await d.control(win, "?CallLookup:2").click();
  list = d.panel("NOM:SLCCPR1");
  await list.waitFor(WAIT);
  await list.locator("tbody tr", {hasText: "Enero 2023"}).dblclick();
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:MES_D"), "01");
  await assertValue(d.input(win, "?GLO:ANO_H"), "2023");  // the last period follows the first

  await d.control(win, "?CallLookup:3").click();
  list = d.panel("NOM:SLCCPR1");
  await list.waitFor(WAIT);
  await list.locator("tbody tr", {hasText: "Marzo 2023"}).click();
  await list.locator("button", {hasText: "Seleccionar"}).click();
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:MES_H"), "03");
}

async function assertValue(locator, want) {
  await locator.page().waitForFunction(([e, v]) => e.value === v, [await locator.elementHandle(), want], WAIT)
    .catch(async () => assert.equal(await locator.inputValue(), want));
}

async function closeEverything(page) {
  for (let round = 0; round < 30; round++) {
    const boxes = page.locator(".modal .box button");
    if (await boxes.count()) { await boxes.first().click(); await page.waitForTimeout(100); continue; }
    // The frontmost panel's close box, as a user would.
    const top = await page.evaluate(() => {
      let best = null;
      for (const p of document.querySelectorAll("#desk .panel"))
        if (!best || Number(p.style.zIndex) > Number(best.style.zIndex)) best = p;
      return best && (best.dataset.window ? `[data-window='${best.dataset.window}']` : `[data-preview='${best.dataset.preview}']`);
    });
    if (!top) return;
    // A panel may close by itself meanwhile (a report's progress window with its preview).
    await page.locator("#desk .panel" + top + " .titlebar .close").click({timeout: 3000}).catch(() => {});
    await page.waitForTimeout(150);
  }
}

// Starts zelk and a browser on it, runs the clerk's steps once the menu is there, then expects no
// error on the page, every window closed and zelk ended by itself with code 0.
function clerkTest(name, steps) {
  test(name, async () => {
    const zelk = await startZelk();
    const {browser, context, page, problems} = await openBrowser();
    try {
      await page.goto(zelk.url);
      await page.waitForSelector("body[data-ready] .menubar", WAIT);
      await steps({page, context, zelk, d: desk(page)});
      assert.deepEqual(problems, []);
      await closeEverything(page);
      assert.equal(await zelk.finish(), 0, zelk.output());
      assert.match(zelk.output(), /Todas las ventanas se cerraron\./);
    } catch (err) {
      await screenshot(page, "failure-" + failures++ + ".png").catch(() => {});
      throw err;
    } finally {
      await browser.close();
      zelk.kill();
    }
  });
}

clerkTest("a report from the menu to its preview, the printed PDF and the spreadsheet", async ({page, context, zelk, d}) => {
  assert.equal(await page.locator(".panel .titlebar .title").first().textContent(), "Módulo de Informes");

  // The menu: "&Informes" with its submenus, the access letters underlined.
  await page.locator(".menubar > .menu", {hasText: "Informes"}).click();
  await page.locator(".submenu", {hasText: "Acumulados"}).hover();
  const item = page.locator(".item", {hasText: "Por Períodos entre Rangos"});
  await item.waitFor({state: "visible"});
  assert.equal(await item.locator("u").textContent(), "P");
  await screenshot(page, "menu.png");
  await item.click();

  const win = d.panel("WEL:MEN03052");
  await win.waitFor(WAIT);
  assert.equal(await win.locator(".titlebar .title").textContent(), "En rangos de Periodos");
  assert.equal(await d.input(win, "?GLO:TIPO_INF").inputValue(), "Detallado");

  // Esc in a selection list is its "Cancelar": the list closes and nothing is chosen.
  await d.control(win, "?CallLookup").click();
  const list = d.panel("NOM:SLCNOM");
  await list.waitFor(WAIT);
  await page.keyboard.press("Escape");
  await list.waitFor({state: "detached"});
  assert.equal(await d.input(win, "?GLO:TIPO_NOM").inputValue(), "");

  await fillParameters(page, d, win);

  // Tab follows the controls' order and stays in the window.
  await d.input(win, "?GLO:TIPO_NOM").focus();
  await page.keyboard.press("Tab");
  assert.equal(await d.focused(), "?GLO:CLASE_NOM");
  await page.keyboard.press("Tab");
  assert.equal(await d.focused(), "?CallLookup");
  await d.control(win, "?Close").focus();
  await page.keyboard.press("Tab");
  assert.equal(await d.focused(), "?GLO:TIPO_INF", "Tab after the last control comes back to the first");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await d.focused(), "?Close");

  // The picture "s20" holds what is typed to 20 characters.
  const desde = d.input(win, "?GLO:DESDE");
  await desde.focus();
  await page.keyboard.type("0001" + "x".repeat(30));
  assert.equal((await desde.inputValue()).length, 20);
  await desde.fill("");
  await page.keyboard.type("0001");
  await page.keyboard.press("Tab");
  // A first code above a blank last one becomes the last code too; the window sends it back.
  await assertValue(d.input(win, "?GLO:HASTA"), "0001");

  // A half-typed entry and its caret stay while the window changes under it.
  const hasta = d.input(win, "?GLO:HASTA");
  await hasta.focus();
  await hasta.fill("");
  await page.keyboard.type("02");
  const id = Number(await win.getAttribute("data-window"));
  await page.evaluate((w) => fetch("/api/input", {method: "POST", headers: {"Content-Type": "application/json"},
                                                  body: JSON.stringify({window: w, control: "?GLO:SINNOM", kind: "check", on: true})}), id);
  await page.waitForFunction(() => document.querySelector("[data-name='?GLO:SINNOM'] input").checked, null, WAIT);
  assert.equal(await hasta.inputValue(), "02");
  assert.equal(await hasta.evaluate((e) => e.selectionStart), 2);
  assert.equal(await d.focused(), "?GLO:HASTA");
  await page.evaluate((w) => fetch("/api/input", {method: "POST", headers: {"Content-Type": "application/json"},
                                                  body: JSON.stringify({window: w, control: "?GLO:SINNOM", kind: "check", on: false})}), id);
  await page.waitForFunction(() => !document.querySelector("[data-name='?GLO:SINNOM'] input").checked, null, WAIT);
  await page.keyboard.type("05");
  assert.equal(await hasta.inputValue(), "0205");
  await screenshot(page, "window.png");

  // Enter takes the entry and presses the default button, "Informe".
  await page.keyboard.press("Enter");
  const dest = d.panel("O_GETDEV");
  await dest.waitFor(WAIT);
  assert.equal(await dest.locator(".titlebar .title").textContent(), "Destino del Informe");

  // A number picture ("n3") takes digits only.
  const copies = d.input(dest, "?KEP:NCOPIAS");
  await copies.fill("");
  await copies.focus();
  await page.keyboard.type("1x-.2");
  assert.equal(await copies.inputValue(), "12");
  await copies.fill("");
  await page.keyboard.type("1");
  await dest.locator("label", {hasText: "Archivo"}).click();
  assert.ok(await dest.locator("[data-name='?Destino:Archivo'] input").isChecked());
  await screenshot(page, "destination.png");
  await dest.locator("button", {hasText: "Aceptar"}).click();

  // The progress window, then the preview with the report's pages.
  const progress = d.panel("WEL:ACU610R").filter({has: page.locator(".progress")});
  await progress.waitFor(WAIT);
  assert.equal(await progress.locator(".titlebar .title").textContent(), "Generando Reportes...");
  const pv = page.locator(".panel.preview");
  await pv.waitFor({timeout: 60000});
  await page.waitForFunction(() => {
    const img = document.querySelector(".panel.preview img.page");
    return img && img.complete && img.naturalWidth > 300 && img.dataset.page === "1";
  }, null, WAIT);
  const where = await pv.locator(".where").textContent();
  const m = /^Página 1 de (\d+)$/.exec(where);
  assert.ok(m, where);
  const pages = Number(m[1]);
  assert.ok(pages > 1, where);
  // "Ajustar al ancho": the whole width of the page is in view.
  assert.equal(await pv.locator(".zoom option:checked").textContent(), "Ajustar al ancho");
  const fit = await pv.locator(".pagearea").evaluate((a) => {
    const img = a.querySelector("img.page").getBoundingClientRect(), r = a.getBoundingClientRect();
    return {img: [img.left, img.right], area: [r.left, r.left + a.clientWidth]};
  });
  assert.ok(fit.img[0] >= fit.area[0] && fit.img[1] <= fit.area[1], JSON.stringify(fit));
  await screenshot(page, "preview.png");

  // "Imprimir" without a printer: the browser gets the PDF of the pages, the title on page 1.
  const previewId = await pv.getAttribute("data-preview");
  const state = await page.evaluate(async () => (await fetch("/api/state")).json());
  const desc = state.previews.find((p) => String(p.id) === previewId);
  let pdfUrl = `/api/preview/${previewId}/document.pdf`;
  if (!desc.printer) {
    const opened = context.waitForEvent("request", (r) => r.url().endsWith("/document.pdf"));
    await pv.locator("button", {hasText: "Imprimir"}).click();
    pdfUrl = (await opened).url();
  }
  const pdf = await context.request.get(new URL(pdfUrl, zelk.url).href);
  assert.equal(pdf.status(), 200);
  const bytes = await pdf.body();
  assert.equal(bytes.subarray(0, 5).toString(), "%PDF-");
  assert.match(pdfFirstPageText(bytes), /Acumulados por Concepto/);

  // The last page.
  await pv.locator("button[title='Última página']").click();
  await page.waitForFunction((n) => document.querySelector(".panel.preview .where").textContent === `Página ${n} de ${n}`,
                             pages, WAIT);
  await page.waitForFunction((n) => {
    const img = document.querySelector(".panel.preview img.page");
    return img.dataset.page === String(n) && img.complete && img.naturalWidth > 300;
  }, pages, WAIT);

  // The page box: a page typed goes there; past the last goes to the last.
  const box = pv.locator("input.gotopage");
  await box.fill("2");
  await box.press("Enter");
  await page.waitForFunction((n) => document.querySelector(".panel.preview .where").textContent === `Página 2 de ${n}`,
                             pages, WAIT);
  await page.waitForFunction(() => document.querySelector(".panel.preview img.page").dataset.page === "2", null, WAIT);
  await box.fill("9999");
  await box.press("Enter");
  await page.waitForFunction((n) => document.querySelector(".panel.preview .where").textContent === `Página ${n} de ${n}`,
                             pages, WAIT);

  const output = path.join(zelk.home, "zelk-output");

  // "Exportacion": the exporter's dialog, EXCEL, and the file offered for download.
  await pv.locator("button", {hasText: "Exportacion"}).click();
  const exporter = d.panel("KEP55:WINEXPEXCEL");
  await exporter.waitFor(WAIT);
  await d.input(exporter, "?Formato").selectOption("EXCEL");
  assert.equal(await exporter.locator("button u").first().textContent(), "E");
  await page.keyboard.press("Alt+e");  // "&Exportar"
  const link = page.locator("#files a", {hasText: ".xlsx"});
  await link.waitFor(WAIT);
  const [download] = await Promise.all([page.waitForEvent("download"), link.click()]);
  const saved = path.join(shots, "export.xlsx");
  await download.saveAs(saved);
  const bookBytes = fs.readFileSync(saved);
  assert.equal(bookBytes.subarray(0, 4).toString("binary"), "PK\u0003\u0004");
  // With every other file of the run, not in the folder the program was started from.
  assert.deepEqual(fs.readFileSync(path.join(output, await link.textContent())), bookBytes);
  assert.ok(!fs.readdirSync(zelk.home).some((f) => f.endsWith(".xlsx")), "nothing in the starting folder");
  const book = readXlsx(saved);
  assert.ok(book.rows > 10, JSON.stringify(book));
  fs.rmSync(saved);

  await pv.locator("button", {hasText: "Cerrar"}).click();
  await pv.waitFor({state: "detached"});

  // "Archivo" wrote the report's line file, whole once the run is over: it is offered by the same
  // route as every file of the run, and lies in the user's output folder.
  const lineLink = page.locator("#files a", {hasText: ".syt"});
  await lineLink.waitFor(WAIT);
  const lineName = await lineLink.textContent();
  const lines = await page.evaluate(async (href) => (await fetch(href)).text(), await lineLink.getAttribute("href"));
  assert.ok(lines.split("\n").filter((l) => l.includes(",")).length > 10, lines.slice(0, 200));
  assert.equal(fs.readFileSync(path.join(output, lineName), "utf8"), lines);
});

clerkTest("two period-range windows at once, a report from each, menus by keyboard", async ({page, context, zelk, d}) => {

  // Alt+I opens "&Informes"; the arrows and the item's letter "P" open the window.
  await page.locator(".panel[data-procedure='WELK:MNU']").focus();
  await page.keyboard.press("Alt+i");
  await page.locator(".menubar > .menu.open").waitFor();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("p");
  await d.panel("WEL:MEN03052").waitFor(WAIT);
  await openPeriodWindow(page, d);
  await page.waitForFunction(() => document.querySelectorAll(".panel[data-procedure='WEL:MEN03052']").length === 2,
                             null, WAIT);
  const first = d.panel("WEL:MEN03052").first(), second = d.panel("WEL:MEN03052").last();
  // Alt+F12 asks its box; Esc answers it with its Cancel.
  await d.input(second, "?GLO:TIPO_NOM").focus();
  await page.keyboard.press("Alt+F12");
  const box = page.locator(".modal .box");
  await box.waitFor(WAIT);
  assert.match(await box.locator(".text").textContent(), /Define Seguridad en ZELK/);
  assert.equal(await box.locator(".text > div").count(), 3, "\"|\" breaks the lines");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.button), "Cancel", "the default button");
  await page.keyboard.press("Escape");
  await box.waitFor({state: "detached"});
  // Panels move by their title bars: the second goes below the first.
  const bar = await second.locator(".titlebar").boundingBox();
  await page.mouse.move(bar.x + 100, bar.y + 10);
  await page.mouse.down();
  await page.mouse.move(bar.x + 80, bar.y + 360, {steps: 5});
  await page.mouse.up();
  const moved = await second.locator(".titlebar").boundingBox();
  assert.ok(moved.y > bar.y + 300, JSON.stringify([bar, moved]));
  assert.notEqual(await first.getAttribute("data-window"), await second.getAttribute("data-window"));
  const titles = async (sel) => (await page.locator(sel + " > .titlebar .title").allTextContents()).sort();

  // Each window has parameters of its own. The first asks for its report, to be printed into a
  // file ("Disco"), and leaves the destination dialog open while the second gets another range and
  // asks for its own, kept as page images ("MetaFile"); then both dialogs are accepted.
  const ranges = [["0001", "0010"], ["0011", "0020"]];
  const dests = d.panel("O_GETDEV");
  for (const [k, win] of [first, second].entries()) {
    await fillParameters(page, d, win);
    await d.input(win, "?GLO:DESDE").fill(ranges[k][0]);
    await d.input(win, "?GLO:DESDE").press("Tab");
    await d.input(win, "?GLO:HASTA").fill(ranges[k][1]);
    await d.input(win, "?GLO:HASTA").press("Tab");
    if (k === 1) {
      // Two windows of a kind: each title takes its window's number.
      assert.deepEqual(await titles(".panel[data-procedure='WEL:MEN03052']"),
                       ["En rangos de Periodos (1)", "En rangos de Periodos (2)"]);
    }
    await win.locator(".titlebar .title").click();
    await win.locator("button", {hasText: "Informe"}).click();
    await page.waitForFunction((n) => document.querySelectorAll(".panel[data-procedure='O_GETDEV']").length === n,
                               k + 1, WAIT);
    const dest = dests.last();
    await dest.locator("label", {hasText: k === 1 ? "MetaFile" : "Disco"}).click();
    if (k === 0) {
      // The open dialog moves aside by its title bar, off the second window.
      const title = await dest.locator(".titlebar").boundingBox();
      await page.mouse.move(title.x + 100, title.y + 10);
      await page.mouse.down();
      await page.mouse.move(title.x + 560, title.y + 10, {steps: 5});
      await page.mouse.up();
    }
  }
  await assertValue(d.input(first, "?GLO:HASTA"), "0010");
  // Both previews stay open together.
  for (let k = 0; k < 2; k++) {
    // By the keyboard: the first preview may already cover the other dialog.
    await dests.first().locator("button", {hasText: "Aceptar"}).focus();
    await page.keyboard.press("Enter");
    await page.waitForFunction((n) => document.querySelectorAll(".panel[data-procedure='O_GETDEV']").length === n,
                               1 - k, WAIT);
  }
  await page.waitForFunction(() => document.querySelectorAll(".panel.preview").length === 2, null, {timeout: 60000});
  const previews = page.locator(".panel.preview");
  for (let i = 0; i < 2; i++)
    await page.waitForFunction((k) => /^Página 1 de \d+$/.test(document.querySelectorAll(".panel.preview .where")[k].textContent),
                               i, WAIT);
  await page.waitForFunction(() => [...document.querySelectorAll(".panel.preview img.page")]
    .every((img) => img.complete && img.naturalWidth > 300), null, WAIT);
  // Neither progress window stays behind its preview.
  assert.equal(await page.locator(".panel .progress").count(), 0);
  await screenshot(page, "two-windows.png");
  // Each preview prints the concepts of one window's range, and each range has its preview.
  const shown = (await page.evaluate(async () => (await fetch("/api/state")).json())).previews;
  assert.equal(shown.length, 2);
  const starts = [];
  for (const p of shown) {
    const doc = await context.request.get(new URL(`/api/preview/${p.id}/document.pdf`, zelk.url).href);
    assert.equal(doc.status(), 200);
    const concepts = [...pdfText(await doc.body()).matchAll(/Concepto\s*:\s+(\d{4})/g)].map((m) => m[1]);
    assert.ok(concepts.length > 0, `preview ${p.id} prints no concept`);
    const range = ranges.find(([from, to]) => concepts[0] >= from && concepts[0] <= to);
    assert.ok(range, `preview ${p.id} starts at concept ${concepts[0]}`);
    assert.ok(concepts.every((c) => c >= range[0] && c <= range[1]), `preview ${p.id}: ${concepts}`);
    starts.push(range[0]);
  }
  assert.deepEqual(starts.sort(), ["0001", "0011"]);
  const previewTitles = await titles(".panel.preview");
  assert.equal(previewTitles.length, 2);
  assert.match(previewTitles[0], / - WEL:ACU610R \(1\)$/);
  assert.match(previewTitles[1], / - WEL:ACU610R \(2\)$/);
  // The page list names every page image, and each of them is offered too.
  const listLink = page.locator("#files a", {hasText: ".wsy"});
  await listLink.waitFor(WAIT);
  const list = await page.evaluate(async (href) => (await fetch(href)).text(), await listLink.getAttribute("href"));
  const images = list.split(/\r?\n/).slice(1).filter((l) => l.trim()).map((l) => path.basename(l.trim()));
  assert.ok(images.length > 1, list);
  const offered = await page.locator("#files a").allTextContents();
  for (const image of images) assert.ok(offered.includes(image), `${image} is offered: ${offered}`);
  const firstImage = page.locator("#files a", {hasText: images[0]});
  const bytes = await page.evaluate(async (href) => [...new Uint8Array(await (await fetch(href)).arrayBuffer())].slice(0, 4),
                                    await firstImage.getAttribute("href"));
  assert.deepEqual(bytes, [0xd7, 0xcd, 0xc6, 0x9a], "a placeable metafile");
  // Closing the menu leaves the windows it started, and their previews, open.
  const menu = page.locator(".panel[data-procedure='WELK:MNU']");
  await menu.locator(".titlebar .title").click();
  await menu.locator(".titlebar .close").click();
  await menu.waitFor({state: "detached"});
  assert.equal(await d.panel("WEL:MEN03052").count(), 2);
  assert.equal(await previews.count(), 2);
  // Each preview moves on its own.
  await previews.nth(0).locator(".titlebar .title").click();
  await previews.nth(0).locator("button[title='Página siguiente']").click();
  await page.waitForFunction(() => document.querySelectorAll(".panel.preview .where")[0].textContent.startsWith("Página 2 "),
                             null, WAIT);
  assert.match(await previews.nth(1).locator(".where").textContent(), /^Página 1 de/);

  // "Imprimir" on the first window's preview prints its pages into the file of "Disco": a PDF in
  // the output folder, offered with the run's other files.
  const state = await page.evaluate(async () => (await fetch("/api/state")).json());
  const disco = state.previews.find((p) => p.printer.startsWith("archivo "));
  assert.ok(disco && disco.instance === 1, JSON.stringify(state.previews));
  const printed = disco.printer.slice("archivo ".length);
  assert.equal(path.dirname(printed), path.join(zelk.home, "zelk-output"));
  await page.locator(`.panel.preview[data-preview='${disco.id}'] button`, {hasText: "Imprimir"}).click();
  const pdfLink = page.locator("#files a", {hasText: new RegExp(`^${path.basename(printed)}$`)});
  await pdfLink.waitFor(WAIT);
  const pdf = await page.evaluate(async (href) => [...new Uint8Array(await (await fetch(href)).arrayBuffer())],
                                  await pdfLink.getAttribute("href"));
  assert.equal(Buffer.from(pdf.slice(0, 5)).toString(), "%PDF-");
  assert.deepEqual(Buffer.from(pdf), fs.readFileSync(printed));
});

clerkTest("the period list: the window's payroll, a year typed alone, the locator as one types, wheel and scroll bar", async ({page, context, zelk, d}) => {
  await openPeriodWindow(page, d);
  const win = d.panel("WEL:MEN03052");
  await win.waitFor(WAIT);
  await d.control(win, "?CallLookup").click();
  let list = d.panel("NOM:SLCNOM");
  await list.waitFor(WAIT);
  await list.locator("tbody tr", {hasText: "Nómina mensual administrativa"}).dblclick();
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:TIPO_NOM"), "01");

  const highlighted = (l) => l.locator("tbody tr.sel td").allTextContents();
  const waitHighlight = async (l, text) => {
    await page.waitForFunction(([name, t]) => {
      const row = document.querySelector(`.panel[data-procedure='${name}'] tbody tr.sel`);
      return row && row.textContent.includes(t);
    }, ["NOM:SLCCPR1", text], WAIT).catch(async () => assert.fail(`highlight ${await highlighted(l)}, not ${text}`));
  };

  // A year typed alone, no month beside it: the window cannot decide, so the list opens at that
  // year, and only the window's payroll is offered.
  await d.input(win, "?GLO:ANO_D").fill("2024");
  await d.input(win, "?GLO:ANO_D").press("Tab");
  list = d.panel("NOM:SLCCPR1");
  await list.waitFor(WAIT);
  await waitHighlight(list, "Enero 2024");
  const payrolls = await list.locator("tbody tr").evaluateAll((rows) => rows.map((r) => r.cells[6].textContent));
  assert.ok(payrolls.length > 5 && payrolls.every((t) => t === "01"), payrolls.join(","));
  // Cancelled: the year stays as typed, nothing else changes.
  await page.keyboard.press("Escape");
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:ANO_D"), "2024");
  await assertValue(d.input(win, "?GLO:MES_D"), "");

  // The locator moves the list as the clerk types, within the payroll.
  await d.control(win, "?CallLookup:2").click();
  list = d.panel("NOM:SLCCPR1");
  await list.waitFor(WAIT);
  await waitHighlight(list, "Enero 2024");
  await d.input(list, "?Locator").focus();
  await page.keyboard.type("2023");
  await waitHighlight(list, "Enero 2023");
  assert.equal((await highlighted(list))[6], "01");

  // The wheel moves three rows a notch; the scroll bar's arrow one.
  const box = d.control(list, "?List");
  assert.equal(await box.locator(".scrollbar .arrow").count(), 2);
  await box.locator("tbody").hover();
  await page.mouse.wheel(0, 100);
  await waitHighlight(list, "Abril 2023");
  await box.locator(".scrollbar .arrow.down").click();
  await waitHighlight(list, "Mayo 2023");
  await page.keyboard.press("Enter");
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:MES_D"), "05");
  await assertValue(d.input(win, "?GLO:ANO_D"), "2023");

  // A year with no such period, cancelled: the month and period beside it stay.
  await d.input(win, "?GLO:ANO_D").fill("1999");
  await d.input(win, "?GLO:ANO_D").press("Tab");
  list = d.panel("NOM:SLCCPR1");
  await list.waitFor(WAIT);
  await page.keyboard.press("Escape");
  await list.waitFor({state: "detached"});
  await assertValue(d.input(win, "?GLO:ANO_D"), "1999");
  await assertValue(d.input(win, "?GLO:MES_D"), "05");
  await assertValue(d.input(win, "?GLO:PRD_D"), "01");
});
