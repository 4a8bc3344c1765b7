// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The core compiled to WebAssembly, loaded and wrapped: texts in and answers out of the
// exported functions of web/binding.h. Nothing here decides anything; it only copies.

// A module of a few bytes that uses a SIMD instruction (i8x16.splat, i8x16.popcnt): a browser
// that validates it runs the core's SIMD build.
const SimdProbe = new Uint8Array([
    0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0,
    253, 15, 253, 98, 11,
]);

export function simdSupported() {
    try {
        return typeof WebAssembly === 'object' && WebAssembly.validate(SimdProbe);
    } catch {
        return false;
    }
}

// The build's script beside the page: it defines the factory XxteaCore.
function loadScript(source) {
    return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = source;
        script.onload = resolve;
        script.onerror = () => reject(new Error(`${source} did not load`));
        document.head.append(script);
    });
}

export async function loadCore() {
    const simd = simdSupported();
    await loadScript(simd ? 'xxtea-core-simd.js' : 'xxtea-core.js');
    const module = await globalThis.XxteaCore();
    return wrapCore(module, simd);
}

function wrapCore(module, simd) {
    // Calls `name` with its arguments, each string copied into the module's memory and freed
    // (and wiped, as it may hold key words) once the call is done; gives back the answer text.
    const call = (name, ...args) => {
        const copies = [];
        const values = args.map((arg) => {
            if (typeof arg !== 'string') {
                return arg;
            }
            const size = module.lengthBytesUTF8(arg) + 1;
            const pointer = module._malloc(size);
            module.stringToUTF8(arg, pointer, size);
            copies.push([pointer, size]);
            return pointer;
        });
        try {
            return module.UTF8ToString(module[name](...values));
        } finally {
            for (const [pointer, size] of copies) {
                module._xw_wipe(pointer, size);
                module._free(pointer);
            }
        }
    };
    const json = (name, ...args) => JSON.parse(call(name, ...args));
    return {
        module,
        simd,
        form: (separator) => json('_xw_form', separator),
        calc: (x, y, separator) => json('_xw_calc', x, y, separator),
        block: (text, keys, direction) => json('_xw_block', text, ...keys, direction),
        vectorNames: () => json('_xw_vector_names'),
        vectorRow: (p) => json('_xw_vector_row', p),
        vectorVerdict: (ciphertext, expected) =>
            call('_xw_vector_verdict', ciphertext, expected),
        vectorLocks: () => json('_xw_vector_locks'),
        errorBoxText: (message) => call('_xw_error_box_text', message),
        fileActionCaption: (direction) => json('_xw_file_action_caption', direction),
        outputName: (name, direction) => call('_xw_output_name', name, direction),
        fileChunkSize: () => module._xw_file_chunk_size(),
        // The file panel's texts (web/file_binding.h).
        fileOutcome: (r) => json('_xw_file_outcome', r.result, r.step, r.error, r.name,
            r.inputBytes, r.outputBytes, r.dir),
        fileProgress: (name, direction, done, total) =>
            call('_xw_file_progress', name, direction, done, total),
        fileTooLargeFromDisk: (name, limit) => json('_xw_file_too_large_from_disk', name, limit),
        // The key's four words in the module's memory (16 bytes at the pointer it gives, which
        // the caller frees with freeKey), or the refusal naming the key word at fault.
        parseKey: (keys) => {
            const pointer = module._malloc(16);
            const answer = json('_xw_parse_key', ...keys, pointer);
            if (!answer.ok) {
                module._xw_wipe(pointer, 16);
                module._free(pointer);
                return { answer, key: 0 };
            }
            return { answer, key: pointer };
        },
        freeKey: (pointer) => {
            module._xw_wipe(pointer, 16);
            module._free(pointer);
        },
        // In place over `length` bytes at `data` (room for 3 more), as binding.h says.
        transformChunks: (key, data, length, direction) =>
            module._xw_transform_chunks(key, data, length, direction),
    };
}
