// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
//
// The page's service worker: it streams a file job's output as a download where the browser
// has no writable file stream (Firefox), so that the output is written to disk as it is made
// and never held whole. It serves nothing else: every other request goes to the network as
// if it were not there.
//
// The page hands it a port and a name ({type: "xxtea-download", id, name, port}); it answers
// "ready" on the port, and the page's frame then opens ./xxtea-download/ID, which it answers
// with a stream fed from the port: it sends "pull" on the port for each group it has room for,
// and takes {chunk}, {end} or {abort} back (from the file panel's worker). A download the
// browser or the user stops sends "cancel".

"use strict";

const downloads = new Map();
const prefix = new URL("xxtea-download/", self.registration.scope).href;

self.addEventListener("install", () => self.skipWaiting());
self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("message", (event) => {
    const message = event.data;
    if (!message || message.type !== "xxtea-download") {
        return;
    }
    downloads.set(String(message.id), {name: message.name, port: message.port});
    message.port.postMessage("ready");
});

function streamFrom(port) {
    let controller = null;
    port.onmessage = (event) => {
        const message = event.data;
        if (message.chunk) {
            controller.enqueue(message.chunk);
        } else if (message.end) {
            controller.close();
            port.close();
        } else if (message.abort) {
            controller.error(new Error("cancelled"));
            port.close();
        }
    };
    return new ReadableStream(
        {
            start(c) {
                controller = c;
            },
            pull() {
                port.postMessage("pull");
            },
            cancel() {
                port.postMessage("cancel");
                port.close();
            },
        },
        // Four groups queued at most: the download takes them as the disk does.
        new CountQueuingStrategy({highWaterMark: 4}),
    );
}

// RFC 6266's form for any name: an ASCII stand-in, and the name itself in UTF-8.
function disposition(name) {
    const ascii = name.replace(/[^\x20-\x7e]|["\\]/g, "_");
    return `attachment; filename="${ascii}"; filename*=UTF-8''${encodeURIComponent(name)}`;
}

self.addEventListener("fetch", (event) => {
    const url = event.request.url;
    if (!url.startsWith(prefix)) {
        return;
    }
    const id = url.slice(prefix.length);
    const download = downloads.get(id);
    if (!download) {
        event.respondWith(new Response("", {status: 404}));
        return;
    }
    downloads.delete(id);
    event.respondWith(
        new Response(streamFrom(download.port), {
            headers: {
                "Content-Type": "application/octet-stream",
                "Content-Disposition": disposition(download.name),
                "X-Content-Type-Options": "nosniff",
            },
        }),
    );
});
