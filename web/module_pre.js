// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// Put before the module's own script (--pre-js). The module's bytes are embedded in its script
// (SINGLE_FILE); left alone, the script would first try to fetch them as a data: URL, which
// the page's policy refuses (connect-src is 'self'), and only then decode them. Compiled
// straight from the embedded text, the page asks for nothing.
Module['instantiateWasm'] = function (imports, receiveInstance) {
    WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
        function (output) {
            receiveInstance(output['instance'], output['module']);
        },
        function (error) {
            abort(error);
        });
    return {};
};
