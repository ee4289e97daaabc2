// The two windows the host opens by name (`zelk open`), the average-salary calculation and the
// monthly statistics, filled in the browser through their lists and run to their reports' preview.
import assert from "node:assert/strict";
import {test} from "node:test";
import {closeEverything, openBrowser, screenshot, startZelk} from "./support.mjs";

const WAIT = {timeout: 30000};
let failures = 0;

function desk(page) {
  const panel = (procedure) => page.locator(`.panel[data-procedure='${procedure}']`);
  const control = (win, name) => win.locator(`[data-name='${name}']`);
  const input = (win, name) => control(win, name).locator("xpath=self::input|self::select|.//input").first();
  return {panel, control, input};
}

// What a control shows: an entry's value, a text's text.
async function shown(page, win, name) {
  return page.evaluate(([w, n]) => {
    const c = w.querySelector(`[data-name='${n}']`);
    if (!c) return null;
    const i = c.matches("input, textarea, select") ? c : c.querySelector("input, textarea, select");
    return (i ? i.value : c.textContent).trim();
  }, [await win.elementHandle(), name]);
}

// Waits until every named control shows its value.
async function shows(page, win, values) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const now = {};
    for (const name of Object.keys(values)) now[name] = await shown(page, win, name);
    if (Object.entries(values).every(([n, v]) => now[n] === v)) return;
    if (Date.now() > deadline) assert.deepEqual(now, values);
    await page.waitForTimeout(100);
  }
}

async function notBelow(page, win, name, low) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const now = await shown(page, win, name);
    if (now !== "" && now >= low) return;
    if (Date.now() > deadline) assert.fail(`${name} shows "${now}", below "${low}"`);
    await page.waitForTimeout(100);
  }
}

async function typeAndLeave(d, win, name, text) {
  const entry = d.input(win, name);
  await entry.fill(text);
  await entry.press("Tab");
}

async function pick(page, d, procedure, row) {
  const list = d.panel(procedure);
  await list.waitFor(WAIT);
  await list.locator("tbody tr", {hasText: row}).first().click();
  await list.locator("button", {hasText: "Seleccionar"}).click();
  await list.waitFor({state: "detached"});
}

// The destination "Pantalla", then the preview with its first page; closed afterwards.
async function previewOf(page, d, report) {
  const dest = d.panel("O_GETDEV");
  await dest.waitFor({timeout: 60000});
  await dest.locator("button", {hasText: "Aceptar"}).click();
  const pv = page.locator(`.panel.preview`);
  await pv.waitFor({timeout: 120000});
  await page.waitForFunction(() => {
    const img = document.querySelector(".panel.preview img.page");
    return img && img.complete && img.naturalWidth > 300 && img.dataset.page === "1";
  }, null, WAIT);
  assert.match(await pv.locator(".where").textContent(), /^Página 1 de \d+$/);
  await screenshot(page, report + ".png");
  await pv.locator("button", {hasText: "Cerrar"}).click();
  await pv.waitFor({state: "detached"});
}

async function run(args, body) {
  const zelk = await startZelk(args);
  const {browser, page, problems} = await openBrowser();
  try {
    await page.goto(zelk.url);
    await page.waitForSelector("body[data-ready] .panel", WAIT);
    await body(page, desk(page));
    assert.deepEqual(problems, []);
    await closeEverything(page);
    assert.equal(await zelk.finish(), 0, zelk.output());
  } catch (err) {
    await screenshot(page, "failure-statistics-" + failures++ + ".png").catch(() => {});
    throw err;
  } finally {
    await browser.close();
    zelk.kill();
  }
}

test("zelk open ZELK:WINPROMEDIO: the denominator, the payroll and its periods, the report", () =>
  run(["open", "ZELK:WINPROMEDIO"], async (page, d) => {
    const win = d.panel("ZELK:WINPROMEDIO");
    await win.waitFor(WAIT);
    assert.equal(await win.locator(".titlebar .title").first().textContent(), "Cálculo de Salarios Promedios");
    // The window's texts are texts, not entries.
    await shows(page, win, {"?STRING2": "(1)", "?STRING4": "A : (1)/(2)", "?STRING11": "Desde"});
    assert.equal(await win.locator("textarea").count(), 0);
    await typeAndLeave(d, win, "?GLO:AGRUPA", "PROM");
    // An hours grouping hides the denominator; blanking it shows the denominator again.
    await typeAndLeave(d, win, "?GLO:AGRUPA_HR", "HEXT");
    await d.control(win, "?GLO:DENOMINA").waitFor({state: "hidden"});
    await typeAndLeave(d, win, "?GLO:AGRUPA_HR", "");
    await d.control(win, "?GLO:DENOMINA").waitFor({state: "visible"});
    await typeAndLeave(d, win, "?GLO:DENOMINA", "30");

    await d.control(win, "?CallLookup").click();
    await pick(page, d, "NOM:SLCNOM", "Nómina mensual administrativa");
    await typeAndLeave(d, win, "?GLO:E_D", "10000003");
    // A last employee below the first takes the first: type it once that view has come back.
    await notBelow(page, win, "?GLO:E_H", "10000003");
    await typeAndLeave(d, win, "?GLO:E_H", "10000052");
    await shows(page, win, {"?GLO:E_D": "10000003", "?GLO:E_H": "10000052"});
    await d.control(win, "?CallLookup:2").click();
    await pick(page, d, "NOM:SLCCPR1", "Enero 2023");
    await d.control(win, "?CallLookup:3").click();
    await pick(page, d, "NOM:SLCCPR1", "Marzo 2023");
    await screenshot(page, "winpromedio.png");

    await win.locator("button", {hasText: "Informe"}).click();
    const selector = d.panel("ZELK:WINCLA");
    await selector.waitFor(WAIT);
    await d.control(selector, "?BUTTON3").click();
    // No classification chosen: the selector says so, and the report runs by employee.
    const box = page.locator(".modal .box", {hasText: "No Indico Clasificacion"});
    await box.waitFor(WAIT);
    await box.locator("button").first().click();
    await previewOf(page, d, "rptpromedio");
  }));

test("zelk open ZELK:WINRPTACUMMENSUAL: the calendar, the months, one classification, the report", () =>
  run(["open", "ZELK:WINRPTACUMMENSUAL"], async (page, d) => {
    const win = d.panel("ZELK:WINRPTACUMMENSUAL");
    await win.waitFor(WAIT);
    assert.equal(await win.locator(".titlebar .title").first().textContent(), "Reporte Estadistico de Acumulados Mensual");
    await shows(page, win, {"?GLO:NROMESES": "13", "?STRING2": "Visualizar con ==> Zelf:RptAcuMensual"});

    await d.control(win, "?Button4").click();
    const calendar = d.panel("O_CALENDAR");
    await calendar.waitFor(WAIT);
    await d.input(calendar, "?Fecha").fill("30.06.2024");
    await calendar.locator("button", {hasText: "Aceptar"}).click();
    await calendar.waitFor({state: "detached"});
    await shows(page, win, {"?GLO:ANOFIN": "2024", "?GLO:MESFIN": "06", "?GLO:ANOINI": "2023", "?GLO:MESINI": "06"});
    // Six months: the columns start in January.
    await typeAndLeave(d, win, "?GLO:NROMESES", "6");
    await shows(page, win, {"?GLO:ANOINI": "2024", "?GLO:MESINI": "01"});
    await typeAndLeave(d, win, "?GLO:E_D", "10000003");
    await typeAndLeave(d, win, "?GLO:E_H", "10000584");
    await screenshot(page, "winrptacummensual.png");

    await win.locator("button", {hasText: "Informe"}).click();
    const selector = d.panel("ZELK:WINCLA");
    await selector.waitFor(WAIT);
    await selector.locator("tr, option, li", {hasText: "Area"}).first().click();
    await d.control(selector, "?BUTTON2").click();
    const form = d.panel("ZELK:FRMQCL");
    await form.waitFor(WAIT);
    await typeAndLeave(d, form, "?QCL:CNS", "1");
    await typeAndLeave(d, form, "?QCL:DESDE", "DIR");
    // A blank "Hasta" takes "Desde": typing into it before that view arrives would race it.
    await shows(page, form, {"?QCL:HASTA": "DIR"});
    await typeAndLeave(d, form, "?QCL:HASTA", "SOP");
    await shows(page, form, {"?QCL:DESDE": "DIR", "?QCL:HASTA": "SOP"});
    await d.control(form, "?BUTTON2").click();
    await form.waitFor({state: "detached"});
    await d.control(selector, "?BUTTON3").click();
    await previewOf(page, d, "rptacumensual");
  }));
