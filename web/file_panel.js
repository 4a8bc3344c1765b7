// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file panel: a file chosen with Select File (or dropped on the page) is transformed in a
// worker, one group of 16 KiB chunks at a time, and saved as it is made:
//   - through a file's writable stream where the browser has showSaveFilePicker (Chromium);
//   - else, in a secure context (https, http://127.0.0.1), as a download the service worker
//     (sw.js) streams;
//   - else (a page opened from disk), as a download of a Blob built from the parts, which is
//     why a file above DiskSaveLimit is refused there before any work.
// The key, the output's name, the button's caption and every text come from the core.
//     startFilePanel(elements, core, page)
// `elements` maps the form's control names to the page's elements; `core` is web/core.js's
// loaded core; `page` gives showError, showInformation, refused, setCaption, announce and
// setFileJobRunning (web/main.js).

import workerSource from './worker.js?text';

const Encrypt = 1;
const Decrypt = 0;

// The result codes and steps of cipher/xxtea.h that the page's jobs end with.
const FileDone = 1;
const FileIoFailed = 0;
const FileOpenFailed = -1;
const FileCancelled = -2;

// Chromium gives a download of a Blob up to about 500 MiB and silently none from 512 MiB on
// (headless Chromium 156, docs/web.md); the page keeps below that.
export const DiskSaveLimit = 480 * 1024 * 1024;

// Chunks per group: 4 MiB, one read, one transform call and one write each.
const GroupChunks = 256;

// A job that ends within this time shows no progress, as in the window.
const ProgressDelay = 500;

// How the output is saved here: "writable", "port" (the service worker) or "blob".
// A page opened from disk counts as a secure context, yet can register no service worker.
export function saveWay() {
    if (location.protocol === 'file:' || !globalThis.isSecureContext) {
        return 'blob';
    }
    if (typeof globalThis.showSaveFilePicker === 'function') {
        return 'writable';
    }
    return 'serviceWorker' in navigator ? 'port' : 'blob';
}

// The worker's source: the core's script (the factory XxteaCore the page loaded, with the
// WebAssembly embedded) and worker.js, as a Blob URL, which a page opened from disk may start.
function startWorker() {
    const source = `var _scriptDir;\nvar XxteaCore = ${globalThis.XxteaCore.toString()};\n` +
        `${workerSource}\nxxteaFileWorker(self, () => XxteaCore());\n`;
    const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    const worker = new Worker(url);
    URL.revokeObjectURL(url);
    return worker;
}

// The worker of the next job, started ahead (once a file is chosen) so that its module is
// ready, and its transform optimised, by the click; each job ends its worker, and the next
// one starts afresh.
let spareWorker = null;
function takeWorker() {
    const worker = spareWorker || startWorker();
    spareWorker = null;
    return worker;
}
function prepareWorker() {
    if (!spareWorker) {
        spareWorker = startWorker();
    }
}

function makeProgress(title) {
    const dialog = document.createElement('dialog');
    dialog.id = 'fileProgress';
    dialog.setAttribute('aria-labelledby', 'fileProgress-title');
    dialog.setAttribute('aria-describedby', 'fileProgress-text');
    const heading = document.createElement('h2');
    heading.id = 'fileProgress-title';
    heading.textContent = title;
    const text = document.createElement('p');
    text.id = 'fileProgress-text';
    text.className = 'progress-text';
    const bar = document.createElement('progress');
    bar.id = 'fileProgress-bar';
    bar.max = 1;
    bar.value = 0;
    bar.style.width = '100%';
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.id = 'fileProgress-cancel';
    cancel.textContent = 'Cancel';
    buttons.append(cancel);
    dialog.append(heading, text, bar, buttons);
    // Not modal: the math panel works meanwhile, as in the window (the file and block panels
    // wait, through setFileJobRunning). So it stays in view on its own, and Escape in it
    // cancels the job.
    Object.assign(dialog.style, { position: 'fixed', top: '30%', zIndex: '1' });
    dialog.addEventListener('keydown', (event) => {
        if (event.key === 'Escape') {
            event.preventDefault();
            cancel.click();
        }
    });
    document.body.append(dialog);
    return { dialog, text, bar, cancel };
}

function download(url, name) {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
}

// The service worker's registration, made once when the panel starts where it can serve.
let registration = null;
function registerServiceWorker() {
    if (saveWay() === 'port' && !registration) {
        registration = navigator.serviceWorker.register('sw.js', { scope: './' })
            .then(() => navigator.serviceWorker.ready);
        registration.catch(() => {});
    }
    return registration;
}

let downloads = 0;

// Hands one end of a channel to the service worker for a download of `name`, opens the
// download in a hidden frame once the worker is ready, and gives the other end, which the
// file worker feeds.
async function serviceWorkerDownload(name) {
    const ready = await registerServiceWorker();
    const channel = new MessageChannel();
    const id = `${Date.now()}-${(downloads += 1)}`;
    const answered = new Promise((resolve) => {
        channel.port2.onmessage = (event) => resolve(event.data);
    });
    ready.active.postMessage({ type: 'xxtea-download', id, name, port: channel.port1 },
        [channel.port1]);
    await answered;
    channel.port2.onmessage = null;
    return {
        port: channel.port2,
        open() {
            const frame = document.createElement('iframe');
            frame.hidden = true;
            frame.src = `xxtea-download/${id}`;
            document.body.append(frame);
            // The frame is only the download's opener; a minute later it has done its part.
            setTimeout(() => frame.remove(), 60000);
        },
    };
}

export function startFilePanel(elements, core, page) {
    const e = elements;
    const keyWords = [e.edKKey1, e.edKKey2, e.edKKey3, e.edKKey4];
    let chosen = null;
    let running = false;
    const progress = makeProgress(document.title);

    e.rbEnc.checked = true;
    const direction = () => (e.rbEnc.checked ? Encrypt : Decrypt);
    const relabel = () => page.setCaption(e.btEncDec, core.fileActionCaption(direction()));
    e.rbEnc.addEventListener('change', relabel);
    e.rbDec.addEventListener('change', relabel);

    // A file chosen readies the worker of its job, so that the module is made by the click.
    const choose = (file) => {
        chosen = file;
        e.edFilename.value = file.name;
        prepareWorker();
    };
    // The open dialog offers what the window's does: any file to encrypt, .enc to decrypt.
    const chooser = document.createElement('input');
    chooser.type = 'file';
    chooser.id = 'fileChooser';
    chooser.hidden = true;
    chooser.addEventListener('change', () => {
        if (chooser.files.length > 0) {
            choose(chooser.files[0]);
        }
        chooser.value = '';
    });
    document.body.append(chooser);
    e.edSelectFile.addEventListener('click', () => {
        chooser.accept = direction() === Encrypt ? '' : '.enc';
        chooser.click();
    });
    // A file dropped anywhere on the page is the panel's file, as on the window.
    document.addEventListener('dragover', (event) => {
        if (!running && event.dataTransfer && [...event.dataTransfer.types].includes('Files')) {
            event.preventDefault();
            event.dataTransfer.dropEffect = 'copy';
        }
    });
    document.addEventListener('drop', (event) => {
        const files = event.dataTransfer ? event.dataTransfer.files : [];
        if (files.length > 0) {
            event.preventDefault();
            if (!running) {
                choose(files[0]);
            }
        }
    });
    registerServiceWorker();

    const show = async (box) => {
        page.announce('fileOutcome', box.note ? `${box.text} ${box.note}` : box.text);
        await page.showInformation(box.text, box.note);
    };

    e.btEncDec.addEventListener('click', async () => {
        if (running) {
            return;
        }
        // A key word that is not hexadecimal is reported before any file is touched.
        const parsed = core.parseKey(keyWords.map((field) => field.value));
        if (page.refused(parsed.answer, { keyWords })) {
            return;
        }
        const key = new Uint32Array(core.module.HEAPU32.buffer, parsed.key, 4).slice();
        core.freeKey(parsed.key);
        const dir = direction();
        const name = e.edFilename.value;
        const report = { result: FileOpenFailed, step: 'OpenInput', error: '', name, dir,
            inputBytes: 0, outputBytes: 0 };
        // The typed name must still be the chosen file's: the page can open no other.
        if (!name || !chosen || chosen.name !== name) {
            key.fill(0);
            report.error = name ? 'ENOENT' : '';
            await show(core.fileOutcome(report));
            return;
        }
        const file = chosen;
        report.inputBytes = file.size;
        const way = saveWay();
        if (way === 'blob' && file.size > DiskSaveLimit) {
            key.fill(0);
            await show(core.fileTooLargeFromDisk(name, DiskSaveLimit));
            return;
        }
        const outputName = core.outputName(name, dir);
        running = true;
        page.setFileJobRunning(true);
        try {
            const ended = await runJob({ file, key, dir, way, outputName, core, progress, name });
            Object.assign(report, ended);
        } finally {
            key.fill(0);
            running = false;
            page.setFileJobRunning(false);
        }
        if (report.result === null) {
            return;  // the save dialog was cancelled: nothing was done
        }
        await show(core.fileOutcome(report));
    });
}

// Runs one job to its end; resolves to the report's fields, or {result: null} when the user
// cancelled the save dialog before anything was done.
async function runJob({ file, key, dir, way, outputName, core, progress, name }) {
    let sink;
    let afterStart = () => {};
    try {
        if (way === 'writable') {
            sink = { kind: 'writable', handle: await globalThis.showSaveFilePicker({
                suggestedName: outputName }) };
        } else if (way === 'port') {
            // Where no service worker may run after all (a private window), a file that a
            // Blob can hold is saved as one.
            const channel = await serviceWorkerDownload(outputName).catch((error) => {
                if (file.size > DiskSaveLimit) {
                    throw error;
                }
                return null;
            });
            sink = channel ? { kind: 'port', port: channel.port } : { kind: 'blob' };
            afterStart = channel ? channel.open : afterStart;
        } else {
            sink = { kind: 'blob' };
        }
    } catch (error) {
        if (error && error.name === 'AbortError') {
            return { result: null };
        }
        return { result: FileOpenFailed, step: 'CreateOutput', error: 'EIO' };
    }
    const worker = takeWorker();
    const total = file.size;
    let shown = false;
    const timer = setTimeout(() => {
        shown = true;
        progress.text.textContent = core.fileProgress(name, dir, 0, total);
        progress.dialog.show();
        progress.cancel.focus();
    }, ProgressDelay);
    const onCancel = () => worker.postMessage({ type: 'cancel' });
    progress.cancel.addEventListener('click', onCancel);
    let lastShown = 0;
    try {
        const ended = await new Promise((resolve) => {
            worker.onmessage = ({ data }) => {
                if (data.type === 'ready') {
                    return;
                }
                if (data.type === 'progress') {
                    const now = performance.now();
                    if (shown && now - lastShown > 100) {
                        lastShown = now;
                        progress.text.textContent = core.fileProgress(name, dir, data.done, total);
                        progress.bar.value = total > 0 ? data.done / total : 1;
                    }
                    return;
                }
                resolve(data);
            };
            worker.onerror = (event) => {
                event.preventDefault();
                resolve({ type: 'failed', step: 'Read', error: 'EIO' });
            };
            const transfer = sink.kind === 'port' ? [sink.port] : [];
            worker.postMessage({ type: 'start', file, key, direction: dir,
                groupBytes: GroupChunks * core.fileChunkSize(), sink }, transfer);
            afterStart();
        });
        // The size of the worker's WebAssembly memory at the end, which the tests read.
        document.body.dataset.fileJobMemory = String(ended.memoryBytes || 0);
        if (ended.type === 'done') {
            if (ended.blob) {
                const blobUrl = URL.createObjectURL(ended.blob);
                download(blobUrl, outputName);
                // The download has its own reference once it started.
                setTimeout(() => URL.revokeObjectURL(blobUrl), 60000);
            }
            return { result: FileDone, step: 'None', error: '', outputBytes: ended.outputBytes };
        }
        if (ended.type === 'cancelled') {
            return { result: FileCancelled, step: 'Cancelled', error: '' };
        }
        return { result: FileIoFailed, step: ended.step, error: ended.error };
    } finally {
        clearTimeout(timer);
        progress.cancel.removeEventListener('click', onCancel);
        if (progress.dialog.open) {
            progress.dialog.close();
        }
        worker.terminate();
        prepareWorker();
    }
}
