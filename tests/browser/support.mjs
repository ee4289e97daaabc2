// The built zelk program started as the clerk starts it (no command, a home of its own, the demo
// database made on first use), and Debian's chromium driven by playwright-core.
import {spawn, execFileSync} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {chromium} from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const buildDir = path.resolve(process.env.ZELK_BUILD_DIR || path.join(repo, "build/default"));
export const program = path.join(buildDir, "bin/zelk");
export const shots = path.join(buildDir, "screenshots");
const browserPath = process.env.ZELK_CHROMIUM || "/usr/bin/chromium";

export async function startZelk() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "zelk-browser-"));
  // Run from its home, as from a clerk's terminal: what it writes by a relative name stays there.
  const child = spawn(program, [], {
    cwd: home,
    env: {HOME: home, PATH: "/usr/bin:/bin", LANG: "C.UTF-8", ZELK_WEB: "1", ZELK_NO_BROWSER: "1",
          ZELK_WEB_DIR: path.join(repo, "web")},
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "", err = "";
  child.stdout.on("data", (d) => { out += d; });
  child.stderr.on("data", (d) => { err += d; });
  const ended = new Promise((ok) => child.on("exit", (code, signal) => ok(code ?? 128 + (signal ? 9 : 0))));
  const deadline = Date.now() + 60000;
  let url = null;
  while (!url) {
    const m = /http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64}/.exec(out);
    if (m) url = m[0];
    else if (child.exitCode !== null) throw new Error(`zelk ended before it printed its address:\n${out}\n${err}`);
    else if (Date.now() > deadline) throw new Error("zelk printed no address in 60 s");
    else await new Promise((ok) => setTimeout(ok, 50));
  }
  return {
    url, home, ended, output: () => out + err,
    // Waits for the program to end by itself; kills it after `ms`.
    async finish(ms = 60000) {
      const timer = setTimeout(() => {
        // What it hangs in, for the report, before it is killed.
        if (fs.existsSync("/usr/bin/gdb")) {
          try {
            err += execFileSync("/usr/bin/gdb", ["-p", String(child.pid), "-batch", "-ex", "thread apply all bt 12",
                                                    "-ex", "thread 1", "-ex", "frame 0", "-ex", "info locals", "-ex", "print *this"],
                                {encoding: "utf8", timeout: 30000, stdio: ["ignore", "pipe", "ignore"]});
          } catch (e) { /* no stacks then */ }
        }
        child.kill("SIGKILL");
      }, ms);
      const code = await ended;
      clearTimeout(timer);
      fs.rmSync(home, {recursive: true, force: true});
      return code;
    },
    kill() { if (child.exitCode === null) child.kill("SIGKILL"); },
  };
}

// The gallery (tests/browser/gallery.cpp): every window of the product's layouts open at once. Its
// address and the names of the windows it shows ("ZELK015/WINDOW").
export async function startGallery() {
  const child = spawn(path.join(buildDir, "bin/zelk_layout_gallery"), [], {
    env: {PATH: "/usr/bin:/bin", LANG: "C.UTF-8", ZELK_WEB_DIR: path.join(repo, "web")},
    stdio: ["pipe", "pipe", "pipe"],
  });
  let out = "", err = "";
  child.stdout.on("data", (d) => { out += d; });
  child.stderr.on("data", (d) => { err += d; });
  const deadline = Date.now() + 30000;
  for (;;) {
    const m = /Galería: (\S+)\nVentanas: (.*)\n/.exec(out);
    if (m) return {url: m[1], names: JSON.parse(m[2]), output: () => out + err, stop() { child.stdin.end(); }};
    if (child.exitCode !== null) throw new Error(`the gallery ended:\n${out}\n${err}`);
    if (Date.now() > deadline) throw new Error("the gallery printed no address in 30 s");
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// The window structures of every layout file of the product, their controls numbered as the
// windows number them (a container before its children; a menu bar takes no number).
export function productLayouts() {
  const files = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
      const p = path.join(dir, e.name);
      if (e.isDirectory() && e.name !== "node_modules") walk(p);
      else if (e.isFile() && e.name.endsWith(".json") && path.basename(dir) === "layouts") files.push(p);
    }
  };
  walk(path.join(repo, "zelk"));
  walk(path.join(repo, "siblings"));
  const out = [];
  for (const file of files.sort()) {
    const layout = JSON.parse(fs.readFileSync(file, "utf8"));
    for (const structure of ["WINDOW", "ProgressWindow", "MenuWindow"]) {
      const w = layout.structures[structure];
      if (!w) continue;
      const controls = [];
      let n = 0;
      const number = (list, parent) => {
        for (const c of list || []) {
          const own = c.kind === "menubar" ? parent : ++n;
          if (c.kind !== "menubar") controls.push({...c, number: own, parent});
          number(c.controls, c.kind === "menubar" ? parent : own);
        }
      };
      number(w.controls, 0);
      out.push({name: `${layout.module}/${structure}`, file: path.relative(repo, file), title: w.title, controls});
    }
  }
  return out;
}

export async function openBrowser(viewport = {width: 1366, height: 768}) {
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage", "--font-render-hinting=none"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await chromium.launch({executablePath: browserPath, args, headless: true});
  const context = await browser.newContext({viewport, acceptDownloads: true,
                                            locale: "es-ES"});
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push("page error: " + e.message));
  page.on("console", (m) => { if (m.type() === "error") problems.push("console: " + m.text()); });
  return {browser, context, page, problems};
}

export async function screenshot(page, name) {
  fs.mkdirSync(shots, {recursive: true});
  await page.screenshot({path: path.join(shots, name)});
}

// The text of page 1 of a PDF, through poppler's pdftotext.
export function pdfFirstPageText(bytes) {
  return pdfText(bytes, ["-f", "1", "-l", "1"]);
}

// The text of a PDF's pages (all of them unless `pages` says "-f", first, "-l", last).
export function pdfText(bytes, pages = []) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "zelk-pdf-")), "informe.pdf");
  fs.writeFileSync(file, bytes);
  try {
    return execFileSync("/usr/bin/pdftotext", [...pages, "-layout", file, "-"], {encoding: "utf8"});
  } finally {
    fs.rmSync(path.dirname(file), {recursive: true, force: true});
  }
}

// Opens a spreadsheet with openpyxl: its sheets and the number of rows of the first.
export function readXlsx(file) {
  const script = "import json, sys, openpyxl\n" +
                 "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n" +
                 "ws = wb.worksheets[0]\n" +
                 "rows = [[c for c in r] for r in ws.iter_rows(values_only=True)]\n" +
                 "print(json.dumps({'sheets': wb.sheetnames, 'rows': len(rows), 'first': [str(c) for c in rows[0]] if rows else []}))\n";
  return JSON.parse(execFileSync("/usr/bin/python3", ["-c", script, file], {encoding: "utf8"}));
}
