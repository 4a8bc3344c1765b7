// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The file panel. A stand-in that starts the panel's simplest rules until its full version
// (reading a chosen file in a worker, saving the output as a stream) takes its place:
//     startFilePanel(elements, core, page)
// `elements` maps the form's control names to the page's elements (edFilename, edSelectFile,
// rbEnc, rbDec, edKKey1 to edKKey4, btEncDec, GroupBox2, ...); `core` is the loaded core
// (web/core.js: parseKey, freeKey, transformChunks, fileChunkSize, outputName,
// untransformedText, fileActionCaption, errorBoxText, module); `page` gives showError(text,
// field), showInformation(text, note), ask(text), announce('fileOutcome', text),
// setCaption(element, caption), refused(answer, fields), setFileJobRunning(running).

const Encrypt = 1;
const Decrypt = 0;

export function startFilePanel(elements, core, page) {
    const e = elements;
    const keyWords = [e.edKKey1, e.edKKey2, e.edKKey3, e.edKKey4];
    e.rbEnc.checked = true;
    const direction = () => (e.rbEnc.checked ? Encrypt : Decrypt);
    const relabel = () => page.setCaption(e.btEncDec, core.fileActionCaption(direction()));
    e.rbEnc.addEventListener('change', relabel);
    e.rbDec.addEventListener('change', relabel);
    e.btEncDec.addEventListener('click', () => {
        // A key word that is not hexadecimal is reported before any file is touched.
        const { answer, key } = core.parseKey(keyWords.map((field) => field.value));
        if (page.refused(answer, { keyWords })) {
            return;
        }
        core.freeKey(key);
    });
}
