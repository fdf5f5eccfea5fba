// The web page of tavrimusic: sends the song and its options to /api/convert about 300 ms
// after the last change, shows the sheet in a sandboxed frame, and offers every format to
// download. Every text comes from /api/texts, in the language chosen.
"use strict";

const DELAY_MS = 300;
const OCTAVES = [-6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6];

const state = {
  all: null, // /api/texts
  locale: "en_US",
  file: null, // {name, base64}
  timer: 0,
  fitTimer: 0,
  controller: null,
  formats: [],
};

const $ = (id) => document.getElementById(id);

function text(key) {
  return state.all.texts[state.locale].page[key] || key;
}

function fill(template, values) {
  return template.replace(/\{(\w+)\}/g, (whole, name) => (name in values ? values[name] : whole));
}

// The first language of the browser the page has, by its whole code, then by its language.
function browserLocale(locales) {
  const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ""];
  for (const tag of wanted) {
    const code = tag.replace("-", "_").toLowerCase();
    const whole = locales.find((l) => l.toLowerCase() === code);
    if (whole) return whole;
    const radix = code.split("_")[0];
    const near = locales.find((l) => l.toLowerCase().startsWith(radix + "_"));
    if (near) return near;
  }
  return locales[0];
}

function option(value, label) {
  const element = document.createElement("option");
  element.value = value;
  element.textContent = label;
  return element;
}

function fillSelect(select, choices, withAuto) {
  const kept = select.value;
  select.replaceChildren();
  if (withAuto) select.append(option("", text("auto")));
  for (const choice of choices) select.append(option(choice.value, choice.label));
  if ([...select.options].some((o) => o.value === kept)) select.value = kept;
}

function choices(name) {
  return state.all.texts[state.locale].choices[name];
}

function fillLayouts() {
  const select = $("opt-layout");
  const platform = $("opt-platform").value;
  const instrument = $("opt-instrument").value;
  const layouts = choices("layout").filter((l) => l.platform === platform && l.instrument === instrument);
  fillSelect(select, layouts, true);
  select.disabled = layouts.length === 0;
}

function applyTexts() {
  document.documentElement.lang = state.locale.replace("_", "-");
  document.title = text("title");
  for (const element of document.querySelectorAll("[data-text]")) {
    element.textContent = text(element.dataset.text);
  }
  for (const element of document.querySelectorAll("[data-placeholder]")) {
    element.placeholder = text(element.dataset.placeholder);
  }
  for (const element of document.querySelectorAll("[data-auto]")) {
    element.placeholder = text("auto");
  }
  $("song").placeholder = text("song_placeholder");
  $("sheet").title = text("sheet_frame");
  for (const select of document.querySelectorAll("select[data-choices]")) {
    const name = select.dataset.choices;
    fillSelect(select, choices(name), false);
  }
  const octave = $("opt-octave");
  const keptOctave = octave.value;
  octave.replaceChildren(option("", text("auto")));
  for (const shift of OCTAVES) octave.append(option(String(shift), shift > 0 ? "+" + shift : String(shift)));
  octave.value = keptOctave;
  fillLayouts();
  showFileName();
  makeDownloadButtons();
  if (!$("sheet").srcdoc) setStatus(text("waiting"));
}

function makeDownloadButtons() {
  const box = $("download-buttons");
  box.replaceChildren();
  for (const format of choices("format")) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "download";
    button.dataset.format = format.value;
    button.textContent = format.label;
    button.addEventListener("click", () => download(format.value, button));
    box.append(button);
  }
}

function setStatus(message) {
  $("status").textContent = message;
}

function showError(message) {
  const box = $("error");
  box.textContent = message;
  box.hidden = !message;
}

function showFileName() {
  const name = $("file-name");
  name.hidden = !state.file;
  $("file-clear").hidden = !state.file;
  if (state.file) name.textContent = fill(text("file_chosen"), { name: state.file.name });
}

// The request body: the song (typed, or the file in base64) and the options that are set.
function requestBody() {
  const body = { locale: state.locale };
  if (state.file) {
    body.file = state.file.base64;
    body.filename = state.file.name;
  } else {
    body.song = $("song").value;
  }
  for (const element of document.querySelectorAll(".options [name]")) {
    if (!element.disabled && element.value.trim() !== "") body[element.name] = element.value.trim();
  }
  return body;
}

function hasSong() {
  return state.file !== null || $("song").value.trim() !== "";
}

async function answerError(response) {
  try {
    const answer = await response.json();
    return answer.error || response.statusText;
  } catch (e) {
    return response.statusText;
  }
}

function showDetected(detected) {
  $("found-notation").textContent = detected.notation_label;
  $("found-key").textContent = detected.key;
  $("found-octave").textContent = detected.octave_shift > 0 ? "+" + detected.octave_shift : String(detected.octave_shift);
  $("found-parts").textContent = detected.parts.length ? detected.parts.join(", ") : text("all_parts");
  $("found-kept").textContent = fill(text("notes_kept"), { kept: detected.kept, notes: detected.notes });
  $("detected").hidden = false;
}

function showWarnings(warnings) {
  const list = $("warning-list");
  list.replaceChildren();
  for (const warning of warnings) {
    const item = document.createElement("li");
    item.textContent = warning;
    list.append(item);
  }
  $("warnings").hidden = warnings.length === 0;
}

async function convert() {
  if (!hasSong()) {
    showError("");
    return;
  }
  if (state.controller) state.controller.abort();
  const controller = new AbortController();
  state.controller = controller;
  setStatus(text("working"));
  try {
    const response = await fetch("/api/convert", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(requestBody()),
      signal: controller.signal,
    });
    if (!response.ok) {
      showError(await answerError(response));
      setStatus("");
      return;
    }
    const answer = await response.json();
    showError("");
    showDetected(answer.detected);
    showWarnings(answer.warnings);
    $("sheet").srcdoc = answer.html;
    setStatus("");
    document.body.dataset.converted = String(Number(document.body.dataset.converted || 0) + 1);
  } catch (error) {
    if (error.name !== "AbortError") {
      showError(String(error.message || error));
      setStatus("");
    }
  } finally {
    if (state.controller === controller) state.controller = null;
  }
}

function later() {
  clearTimeout(state.timer);
  state.timer = setTimeout(convert, DELAY_MS);
}

// The file name of an answer, from its Content-Disposition (the UTF-8 form first).
function answerFileName(response, fallback) {
  const header = response.headers.get("Content-Disposition") || "";
  const utf8 = /filename\*=UTF-8''([^;]+)/.exec(header);
  if (utf8) return decodeURIComponent(utf8[1]);
  const plain = /filename="([^"]+)"/.exec(header);
  return plain ? plain[1] : fallback;
}

async function download(format, button) {
  if (!hasSong()) return;
  button.disabled = true;
  try {
    const response = await fetch("/api/download?format=" + encodeURIComponent(format), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(requestBody()),
    });
    if (!response.ok) {
      showError(await answerError(response));
      return;
    }
    const blob = await response.blob();
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = answerFileName(response, "sheet." + format);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  } finally {
    button.disabled = false;
  }
}

function toBase64(buffer) {
  const bytes = new Uint8Array(buffer);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

async function takeFile(file) {
  if (!file) return;
  state.file = { name: file.name, base64: toBase64(await file.arrayBuffer()) };
  showFileName();
  convert();
}

// The frame grows to the sheet's height, so the page scrolls as one.
function fitFrame() {
  const frame = $("sheet");
  try {
    // Measured at no height, so that a shorter sheet gives a shorter frame.
    frame.style.height = "0px";
    const height = frame.contentDocument.documentElement.scrollHeight;
    frame.style.height = height > 0 ? height + 24 + "px" : "";
  } catch (e) {
    // The frame's document cannot be read: it keeps its height.
  }
}

function setLocale(locale) {
  state.locale = locale;
  $("language").value = locale;
  applyTexts();
  if (hasSong()) later();
}

function wire() {
  $("song").addEventListener("input", () => {
    if (state.file) return;
    later();
  });
  for (const element of document.querySelectorAll(".options [name]")) {
    element.addEventListener(element.tagName === "SELECT" ? "change" : "input", later);
  }
  $("opt-platform").addEventListener("change", fillLayouts);
  $("opt-instrument").addEventListener("change", fillLayouts);
  $("language").addEventListener("change", (event) => setLocale(event.target.value));
  $("file").addEventListener("change", (event) => takeFile(event.target.files[0]));
  $("file-clear").addEventListener("click", () => {
    state.file = null;
    $("file").value = "";
    showFileName();
    later();
    $("song").focus();
  });
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    takeFile(event.dataTransfer.files[0]);
  });
  $("sheet").addEventListener("load", fitFrame);
  // A narrower page makes a longer sheet.
  window.addEventListener("resize", () => {
    clearTimeout(state.fitTimer);
    state.fitTimer = setTimeout(fitFrame, 100);
  });
  $("print").addEventListener("click", () => {
    const frame = $("sheet");
    if (frame.srcdoc) frame.contentWindow.print();
  });
}

async function start() {
  const response = await fetch("/api/texts");
  state.all = await response.json();
  const select = $("language");
  for (const locale of state.all.locales) {
    select.append(option(locale, state.all.texts[locale].language_name));
  }
  wire();
  setLocale(browserLocale(state.all.locales));
  document.body.dataset.ready = "1";
}

start();
