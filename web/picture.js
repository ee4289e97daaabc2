// What an entry takes while the user types, from its picture: the same pictures the window reads
// the text back through when it is accepted ("s20", "n-9.2", "n3", "d6.", "t4.", "p<<#p").
// Typing is only kept from becoming something the picture can never take; the window still has
// the last word when the entry is accepted.
export function typingRule(picture) {
  let p = (picture || "").trim().toLowerCase();
  if (p.startsWith("@")) p = p.slice(1);
  let m;
  if ((m = /^s(\d+)$/.exec(p))) return {kind: "text", width: Number(m[1]), accepts: () => true};
  if ((m = /^n([-]?)([0_*]?)(\d+)(?:\.(\d+))?(b?)$/.exec(p))) {
    const sign = m[1] === "-", width = Number(m[3]), decimals = m[4] ? Number(m[4]) : 0;
    // Blanks around, a minus only where the picture has a place for it, a point only with
    // decimals, and no more decimals than the picture shows.
    const shape = new RegExp("^\\s*" + (sign ? "-?" : "") + "\\d*" +
                             (decimals > 0 ? "(\\.\\d{0," + decimals + "})?" : "") + "\\s*$");
    return {kind: "number", width, accepts: (t) => shape.test(t)};
  }
  if ((m = /^d(\d+)(.?)$/.exec(p))) {
    const style = Number(m[1]);
    const width = style === 12 ? 8 : 10;
    const shape = style === 12 ? /^\d*$/ : /^[\d./-]*$/;
    return {kind: "date", width, accepts: (t) => shape.test(t.trim())};
  }
  if ((m = /^t(\d+)(.?)$/.exec(p))) {
    return {kind: "time", width: 8, accepts: (t) => /^[\d:]*$/.test(t.trim())};
  }
  if ((m = /^p(.*)p$/.exec(p))) {
    const places = (m[1].match(/[<#]/g) || []).length;
    return {kind: "pattern", width: places, accepts: (t) => /^\s*\d*\s*$/.test(t)};
  }
  return {kind: "none", width: 0, accepts: () => true};
}

// Keeps an input to its picture: refuses a keystroke or a paste that would make the text something
// the picture cannot take, and cuts to the picture's width.
export function applyPicture(input, picture) {
  const rule = typingRule(picture);
  input.dataset.picture = rule.kind;
  if (rule.width > 0) input.maxLength = rule.width;
  else input.removeAttribute("maxlength");
  input.onbeforeinput = (ev) => {
    if (!ev.data && ev.inputType !== "insertFromPaste" && ev.inputType !== "insertFromDrop") return;
    const text = ev.data ?? (ev.dataTransfer ? ev.dataTransfer.getData("text/plain") : "");
    const start = input.selectionStart ?? input.value.length, end = input.selectionEnd ?? start;
    let after = input.value.slice(0, start) + text + input.value.slice(end);
    if (rule.width > 0 && [...after].length > rule.width) after = [...after].slice(0, rule.width).join("");
    if (!rule.accepts(after)) ev.preventDefault();
  };
  return rule;
}
