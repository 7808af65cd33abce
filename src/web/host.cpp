#include "web/host.h"

#include <emscripten.h>

// The page side is Module.page (program_worker.js, the worker the page runs
// the module in); the Node side uses Node's own modules, so that the same
// WebAssembly runs in both.

// clang-format off
EM_JS(void, js_draw, (const void* cells, int rows, int cursor_row, int cursor_col, int waiting), {
    Module.page.draw(HEAPU32.subarray(cells >> 2, (cells >> 2) + rows * 80), rows, cursor_row, cursor_col, waiting !== 0);
});

EM_ASYNC_JS(int, js_next_byte, (int timeout_ms), {
    return await Module.page.nextByte(timeout_ms);
});

EM_ASYNC_JS(int, js_yield, (), {
    return await Module.page.yieldToPage();
});

EM_ASYNC_JS(int, js_sleep, (int ms), {
    return await Module.page.sleep(ms);
});

EM_JS(void, js_print_bytes, (const char* sjis, int sjis_size, const char* utf8, int utf8_size), {
    Module.page.printBytes(HEAPU8.slice(sjis, sjis + sjis_size), UTF8ToString(utf8, utf8_size));
});

EM_JS(void, js_print_end, (), {
    Module.page.printEnd();
});

// Node's error codes as the printer's error numbers: a full disk is 27, a
// reader gone away 25, any other fault 57.
EM_JS(int, js_printer_open, (const char* path), {
    try {
        return require('fs').openSync(UTF8ToString(path), 'a', 0o644);
    } catch (e) {
        return -68;
    }
});

EM_JS(int, js_printer_write, (int fd, const char* bytes, int size), {
    const fs = require('fs');
    let at = 0;
    try {
        while (at < size) at += fs.writeSync(fd, HEAPU8.subarray(bytes + at, bytes + size));
        return 0;
    } catch (e) {
        if (e.code === 'ENOSPC' || e.code === 'EDQUOT' || e.code === 'EFBIG') return 27;
        if (e.code === 'EPIPE') return 25;
        return 57;
    }
});

EM_JS(int, js_printer_close, (int fd), {
    try {
        require('fs').closeSync(fd);
        return 0;
    } catch (e) {
        return 57;
    }
});

EM_JS(int, js_printer_command, (const char* command, const char* bytes, int size), {
    const r = require('child_process').spawnSync('/bin/sh', ['-c', UTF8ToString(command)], {
        input: HEAPU8.slice(bytes, bytes + size),
        stdio: ['pipe', 'ignore', 'ignore'],
    });
    if (r.error) return r.error.code === 'EPIPE' ? 25 : 68;
    return 0;
});

EM_JS(int, js_check_program, (const char* path), {
    const fs = require('fs');
    try {
        const st = fs.statSync(UTF8ToString(path));
        if (!st.isFile()) return 75;
        fs.accessSync(UTF8ToString(path), fs.constants.X_OK);
        return 0;
    } catch (e) {
        if (e.code === 'ENOENT' || e.code === 'ENOTDIR') return 53;
        if (e.code === 'ENAMETOOLONG') return 64;
        if (e.code === 'EMFILE' || e.code === 'ENFILE') return 67;
        if (e.code === 'EACCES' || e.code === 'EPERM') return 75;
        return 53;
    }
});

EM_JS(void, js_node_exit, (int status), {
    Module.flushStdout();
    process.exit(status);
});
// clang-format on

namespace veldor::web {

void draw(const std::uint32_t* cells, int rows, int cursor_row, int cursor_col, bool waiting) {
    js_draw(cells, rows, cursor_row, cursor_col, waiting ? 1 : 0);
}

int next_byte(int timeout_ms) { return js_next_byte(timeout_ms); }
bool yield_to_page() { return js_yield() != 0; }
bool sleep_in_page(int ms) { return js_sleep(ms) != 0; }
double now_ms() { return emscripten_get_now(); }

void print_bytes(const char* sjis, std::size_t sjis_size, const char* utf8, std::size_t utf8_size) {
    js_print_bytes(sjis, static_cast<int>(sjis_size), utf8, static_cast<int>(utf8_size));
}
void print_end() { js_print_end(); }

int node_printer_open(const char* path) { return js_printer_open(path); }
int node_printer_write(int handle, const char* bytes, std::size_t size) {
    return js_printer_write(handle, bytes, static_cast<int>(size));
}
int node_printer_close(int handle) { return js_printer_close(handle); }
int node_printer_command(const char* command, const char* bytes, std::size_t size) {
    return js_printer_command(command, bytes, static_cast<int>(size));
}
int node_check_program(const char* path) { return js_check_program(path); }

void node_exit(int status) {
    js_node_exit(status);
    __builtin_unreachable();
}

}  // namespace veldor::web
