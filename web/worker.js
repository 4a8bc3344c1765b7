// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
//
// The file panel's worker: reads the chosen file one group of 16 KiB chunks at a time, has the
// core transform each group in the module's memory, and hands the bytes to the save on its
// way (a writable file stream, the service worker's download stream, or parts of a Blob). The
// module's memory holds one group, never the file. It decides nothing about the bytes: the
// core pads and transforms them (xw_transform_chunks).
//
// The page starts it from a Blob URL whose source is the module's script followed by this
// function's text and a call of it (file_panel.js), so that it runs from disk too, where
// Chromium refuses worker scripts and fetches.
//
// Messages in:  {type: "start", file, key: Uint32Array(4), direction, groupBytes, sink}
//               where sink is {kind: "writable", handle}, {kind: "port", port} or
//               {kind: "blob"}; then at any time {type: "cancel"}.
// Messages out: {type: "progress", done, total}; at the end one of
//               {type: "done", outputBytes, memoryBytes, blob?},
//               {type: "failed", step, error, memoryBytes} (step "Read", "InputChanged" or
//               "Write", error an errno name ("EIO", "ENOSPC") or ""), {type: "cancelled", memoryBytes}.

/* exported xxteaFileWorker */
function xxteaFileWorker(scope, createCore) {
    "use strict";

    // The system's reasons by their errno names, which the core turns into its numbers.
    const EIO = "EIO";
    const ENOSPC = "ENOSPC";

    // Writes of a writable stream on their way, at most.
    const WritesAhead = 3;

    let cancelled = false;
    let cancelWaiter = null;

    class JobStop extends Error {
        constructor(step, error) {
            super(step);
            this.step = step;
            this.error = error;
        }
    }

    // A read error of the browser as the job's step: a file that changed since it was chosen
    // is NotReadableError in Chromium and Firefox.
    function readStop(error) {
        if (error && error.name === "NotReadableError") {
            return new JobStop("InputChanged", "");
        }
        return new JobStop("Read", EIO);
    }

    function writeStop(error) {
        if (error && error.name === "QuotaExceededError") {
            return new JobStop("Write", ENOSPC);
        }
        return new JobStop("Write", EIO);
    }

    // The save through a file's writable stream; its data reaches the file only at close,
    // and abort() leaves the file as it was.
    async function writableSink(handle) {
        let writable;
        try {
            writable = await handle.createWritable({keepExistingData: false});
        } catch (error) {
            throw writeStop(error);
        }
        const pending = [];
        let failure = null;
        return {
            // A few groups on their way at most: the next write is queued while others land.
            async write(bytes) {
                if (pending.length >= WritesAhead) {
                    await pending.shift();
                }
                if (failure) {
                    throw failure;
                }
                pending.push(
                    writable.write(bytes).catch((error) => {
                        failure = failure || writeStop(error);
                    }),
                );
            },
            async close() {
                await Promise.all(pending);
                if (failure) {
                    throw failure;
                }
                try {
                    await writable.close();
                } catch (error) {
                    throw writeStop(error);
                }
                return {};
            },
            async abort() {
                await Promise.all(pending);
                await writable.abort().catch(() => {});
            },
        };
    }

    // The save through the service worker: each group goes over the port when the download's
    // stream asks for one ("pull"); the download ends with "end", or fails with "abort". The
    // browser's own cancel of the download comes back as "cancel".
    function portSink(port) {
        let credit = 0;
        let waiter = null;
        let gone = false;
        port.onmessage = (event) => {
            if (event.data === "pull") {
                credit += 1;
            } else if (event.data === "cancel") {
                gone = true;
            }
            if (waiter) {
                const wake = waiter;
                waiter = null;
                wake();
            }
        };
        return {
            async write(bytes) {
                while (credit === 0 && !gone && !cancelled) {
                    await new Promise((resolve) => {
                        waiter = resolve;
                        cancelWaiter = resolve;
                    });
                }
                if (gone) {
                    throw new JobStop("Write", EIO);
                }
                if (cancelled) {
                    return;
                }
                credit -= 1;
                port.postMessage({chunk: bytes}, [bytes.buffer]);
            },
            async close() {
                if (gone) {
                    throw new JobStop("Write", EIO);
                }
                port.postMessage({end: true});
                return {};
            },
            async abort() {
                port.postMessage({abort: true});
            },
        };
    }

    // The save as a download of a Blob: the groups are gathered into Blobs of about 64 MiB as
    // they come, so that the browser's Blob storage holds them, not this worker's heap.
    function blobSink() {
        const blobs = [];
        let parts = [];
        let partBytes = 0;
        const gather = () => {
            if (parts.length > 0) {
                blobs.push(new Blob(parts));
                parts = [];
                partBytes = 0;
            }
        };
        return {
            async write(bytes) {
                parts.push(bytes);
                partBytes += bytes.byteLength;
                if (partBytes >= 64 * 1024 * 1024) {
                    gather();
                }
            },
            async close() {
                gather();
                return {blob: new Blob(blobs, {type: "application/octet-stream"})};
            },
            async abort() {
                parts = [];
                blobs.length = 0;
            },
        };
    }

    // The file's groups in turn, each in an ArrayBuffer of its own, read from the file's byte
    // stream straight into the group's buffer: faster here than slices, even several at once.
    function groupReader(file, groupBytes) {
        const reader = file.stream().getReader({mode: "byob"});
        return {
            async next() {
                let buffer = new ArrayBuffer(groupBytes);
                let filled = 0;
                while (filled < groupBytes) {
                    const {done, value} = await reader.read(
                        new Uint8Array(buffer, filled, groupBytes - filled),
                    );
                    // The read took the buffer over and hands it back, at the end too.
                    buffer = value.buffer;
                    if (done) {
                        break;
                    }
                    filled += value.byteLength;
                }
                return new Uint8Array(buffer, 0, filled);
            },
        };
    }

    async function openSink(sink) {
        switch (sink.kind) {
            case "writable":
                return writableSink(sink.handle);
            case "port":
                return portSink(sink.port);
            default:
                return blobSink();
        }
    }

    let corePromise = null;
    function core() {
        if (!corePromise) {
            corePromise = createCore();
        }
        return corePromise;
    }

    function memoryBytes(module) {
        return module.HEAPU8 ? module.HEAPU8.buffer.byteLength : 0;
    }

    async function run(start) {
        const module = await core();
        const file = start.file;
        const total = file.size;
        const groupBytes = start.groupBytes;
        // Room for the three bytes the core may add to complete a short last chunk's word.
        const buffer = module._malloc(groupBytes + 4);
        const key = module._malloc(16);
        module.HEAPU32.set(start.key, key >>> 2);
        start.key.fill(0);
        let sink = null;
        try {
            sink = await openSink(start.sink);
            const groups = groupReader(file, groupBytes);
            let done = 0;
            let outputBytes = 0;
            // The next group is read while this one is transformed and saved.
            let next = total > 0 ? groups.next() : null;
            while (next && !cancelled) {
                let data;
                try {
                    data = await next;
                } catch (error) {
                    throw readStop(error);
                }
                // A file that shrank since it was chosen gives fewer bytes than asked for.
                const expected = Math.min(groupBytes, total - done);
                if (data.byteLength !== expected) {
                    throw new JobStop("InputChanged", "");
                }
                next = done + expected < total ? groups.next() : null;
                next?.catch(() => {});
                let bytes = data;
                module.HEAPU8.set(bytes, buffer);
                const out = module._xw_transform_chunks(key, buffer, bytes.length, start.direction);
                // The group's own buffer takes its output back, but for the few bytes a short
                // last chunk may grow by.
                if (out !== bytes.length) {
                    bytes.fill(0);
                    bytes = new Uint8Array(out);
                }
                bytes.set(module.HEAPU8.subarray(buffer, buffer + out));
                await sink.write(bytes);
                done += expected;
                outputBytes += out;
                scope.postMessage({type: "progress", done, total});
            }
            if (cancelled) {
                await sink.abort();
                scope.postMessage({type: "cancelled", memoryBytes: memoryBytes(module)});
                return;
            }
            const ending = await sink.close();
            const message = {type: "done", outputBytes, memoryBytes: memoryBytes(module)};
            if (ending.blob) {
                message.blob = ending.blob;
            }
            scope.postMessage(message);
        } catch (error) {
            if (sink) {
                await sink.abort();
            }
            const stop = error instanceof JobStop ? error : new JobStop("Write", EIO);
            scope.postMessage({
                type: cancelled ? "cancelled" : "failed",
                step: stop.step,
                error: stop.error,
                memoryBytes: memoryBytes(module),
            });
        } finally {
            module._xw_wipe(key, 16);
            module._xw_wipe(buffer, groupBytes + 4);
            module._free(key);
            module._free(buffer);
        }
    }

    // The module is made, and its transform run on a scratch group of zeros, as soon as the
    // worker starts, ahead of the job: the engine first compiles WebAssembly quickly into slow
    // code and only optimises what has run a while.
    core().then((module) => {
        const bytes = 64 * module._xw_file_chunk_size();
        const scratch = module._malloc(bytes + 4);
        const key = module._malloc(16);
        module.HEAPU8.fill(0, scratch, scratch + bytes);
        module.HEAPU8.fill(0, key, key + 16);
        for (let i = 0; i < 8; i += 1) {
            module._xw_transform_chunks(key, scratch, bytes, 1);
        }
        module._free(key);
        module._free(scratch);
        scope.postMessage({type: "ready"});
    });

    scope.onmessage = (event) => {
        const message = event.data;
        if (message.type === "start") {
            cancelled = false;
            // A module that could not be made ends the job as a failed read: nothing was saved.
            run(message).catch(() => scope.postMessage({type: "failed", step: "Read", error: EIO}));
        } else if (message.type === "cancel") {
            cancelled = true;
            if (cancelWaiter) {
                const wake = cancelWaiter;
                cancelWaiter = null;
                wake();
            }
        }
    };
}
