#include "web/host.h"

#include <emscripten.h>

#include <cerrno>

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
    Module.page.printBytes(HEAPU8.slice(sjis, sjis + sjis_size), HEAPU8.slice(utf8, utf8 + utf8_size));
});

EM_JS(void, js_print_end, (), {
    Module.page.printEnd();
});

EM_JS(void, js_send_fields, (const char* json, int size), {
    Module.page.fields(UTF8ToString(json, size));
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

// A printer command as natively: the job on its standard input, the first
// line of its standard error kept, its end waited for at most wait_ms after
// its input was closed and, past that, left running. Node runs a command
// synchronously only to its end, so a small Node process of its own starts
// the command (in a process group of its own, which outlives it), feeds it
// and reports how it ended. out[0]: 0 ended with out[1] as its status, 1 by
// the signal out[1], 2 could not be started, 3 still running (out[1] its
// process group); out[2]: 1 when it stopped reading its input. Returns the
// bytes of the first line of its standard error (js_printer_command_line).
EM_JS(int, js_printer_command, (const char* command, const char* bytes, int size, int wait_ms, int* out), {
    const helper = `
      const { spawn } = require('child_process');
      const waitMs = +process.argv[2];
      // The job read whole first: it goes into the pipe at once, as the
      // native printer writes it at the job's end.
      let line = Buffer.alloc(0), lineDone = false, stopped = false, reported = false, timer = null;
      const child = spawn('/bin/sh', ['-c', process.argv[1]], { stdio: ['pipe', 'ignore', 'pipe'], detached: true });
      const report = (r) => {
        if (reported) return;
        reported = true;
        clearTimeout(timer);
        r.stopped = stopped;
        r.line = line.toString('base64');
        process.stdout.write(JSON.stringify(r), () => process.exit(0));
      };
      child.on('error', (e) => report({ spawnError: e.code || String(e) }));
      child.stderr.on('data', (d) => {
        if (lineDone) return;
        const nl = d.indexOf(10);
        line = Buffer.concat([line, nl < 0 ? d : d.subarray(0, nl)]);
        if (nl >= 0 || line.length >= 300) lineDone = true;
      });
      child.stderr.on('error', () => {});
      child.stdin.on('error', () => { stopped = true; });
      child.stdin.on('close', () => {
        if (!timer) timer = setTimeout(() => { child.unref(); report({ running: child.pid }); }, waitMs);
      });
      child.on('exit', (code, signal) => setImmediate(() => report({ code, signal })));
      child.stdin.end(require('fs').readFileSync(0));
    `;
    const cp = require('child_process');
    const r = cp.spawnSync(process.execPath, ['-e', helper, UTF8ToString(command), String(wait_ms)], {
        input: HEAPU8.slice(bytes, bytes + size),
        stdio: ['pipe', 'pipe', 'ignore'],
        maxBuffer: 1 << 20,
    });
    let end = null;
    try { end = JSON.parse(r.stdout.toString()); } catch (e) { end = { spawnError: 'EIO' }; }
    const o = out >> 2;
    HEAP32[o + 2] = end.stopped ? 1 : 0;
    if (end.spawnError !== undefined) { HEAP32[o] = 2; HEAP32[o + 1] = 0; }
    else if (end.running !== undefined) { HEAP32[o] = 3; HEAP32[o + 1] = end.running; }
    else if (end.signal) { HEAP32[o] = 1; HEAP32[o + 1] = require('os').constants.signals[end.signal] || 0; }
    else { HEAP32[o] = 0; HEAP32[o + 1] = end.code === null ? 0 : end.code; }
    Module.printerCommandLine = Buffer.from(end.line || "", "base64");
    return Module.printerCommandLine.length;
});

EM_JS(void, js_printer_command_line, (char* buf, int size), {
    HEAPU8.set(Module.printerCommandLine.subarray(0, size), buf);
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

EM_JS(int, js_node_write, (int fd, const char* bytes, int size), {
    if (fd === 1) Module.flushStdout();
    const fs = require("fs");
    let at = 0;
    while (at < size) {
        try {
            at += fs.writeSync(fd, HEAPU8.subarray(bytes + at, bytes + size));
        } catch (e) {
            if (e.code === "EAGAIN") { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1); continue; }
            Module.writtenBeforeFault = at;
            return require("os").constants.errno[e.code] || 5;
        }
    }
    return 0;
});

EM_JS(int, js_node_written_before_fault, (), { return Module.writtenBeforeFault || 0; });

EM_JS(double, js_stdout_file_size, (), {
    try {
        const st = require("fs").fstatSync(1);
        return st.isFile() ? st.size : -1;
    } catch (e) {
        return -1;
    }
});

EM_JS(void, js_stdout_cut_back, (double whole, double at), {
    try {
        const fs = require("fs");
        const st = fs.fstatSync(1);
        if (st.isFile() && st.size === at && at > whole) fs.ftruncateSync(1, whole);
    } catch (e) {
    }
});

// --input's file a piece at a time: its descriptor (0 for "-"), or minus
// the error number.
EM_JS(int, js_input_open, (const char* name), {
    const file = UTF8ToString(name);
    if (file === "-") return 0;
    try {
        return require("fs").openSync(file, "r");
    } catch (e) {
        return -(require("os").constants.errno[e.code] || 5);
    }
});

// Bytes read (0 at the end), or minus the error number.
EM_JS(int, js_input_read, (int fd, char* buf, int size), {
    const fs = require("fs");
    for (;;) {
        try {
            return fs.readSync(fd, HEAPU8.subarray(buf, buf + size), 0, size, null);
        } catch (e) {
            if (e.code === "EAGAIN") { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5); continue; }
            if (e.code === "EOF") return 0;
            return -(require("os").constants.errno[e.code] || 5);
        }
    }
});

EM_JS(void, js_input_close, (int fd), {
    if (fd > 2) try { require("fs").closeSync(fd); } catch (e) {}
});

EM_JS(int, js_isatty, (int fd), {
    return require("tty").isatty(fd) ? 1 : 0;
});

EM_JS(void, js_node_exit, (int status), {
    Module.flushStdout();
    process.exit(status);
});
// clang-format on

namespace veldor::web {

namespace {

// Node reports the machine's (Linux) error numbers; this C library has its
// own numbering, which its strerror reads.
int local_errno(int linux_errno) {
    struct Pair {
        int linux_number, local;
    };
    static constexpr Pair pairs[] = {
        {1, EPERM},    {2, ENOENT},  {5, EIO},           {6, ENXIO},   {9, EBADF},    {13, EACCES},
        {20, ENOTDIR}, {21, EISDIR}, {22, EINVAL},       {23, ENFILE}, {24, EMFILE},  {27, EFBIG},
        {28, ENOSPC},  {32, EPIPE},  {36, ENAMETOOLONG}, {40, ELOOP},  {122, EDQUOT},
    };
    for (const Pair& p : pairs)
        if (p.linux_number == linux_errno) return p.local;
    return EIO;
}

}  // namespace

void send_grid(const std::uint32_t* cells, int rows, int cursor_row, int cursor_col, bool waiting) {
    js_draw(cells, rows, cursor_row, cursor_col, waiting ? 1 : 0);
}

int next_byte(int timeout_ms) {
    // The worker's own answers (program_worker.js): -1 timed out, -2 stopped.
    const int b = js_next_byte(timeout_ms);
    return b == -1 ? ByteSource::kTimedOut : b == -2 ? kStopped : b;
}
bool yield_to_page() { return js_yield() != 0; }
bool sleep_in_page(int ms) { return js_sleep(ms) != 0; }
double now_ms() { return emscripten_get_now(); }

void print_bytes(const char* sjis, std::size_t sjis_size, const char* utf8, std::size_t utf8_size) {
    js_print_bytes(sjis, static_cast<int>(sjis_size), utf8, static_cast<int>(utf8_size));
}
void print_end() { js_print_end(); }

void send_fields(const std::string& json) { js_send_fields(json.data(), static_cast<int>(json.size())); }

int node_printer_open(const char* path) { return js_printer_open(path); }
int node_printer_write(int handle, const char* bytes, std::size_t size) {
    return js_printer_write(handle, bytes, static_cast<int>(size));
}
int node_printer_close(int handle) { return js_printer_close(handle); }
CommandEnd node_printer_command(const char* command, const char* bytes, std::size_t size, int wait_ms) {
    int out[3] = {0, 0, 0};
    const int line_size = js_printer_command(command, bytes, static_cast<int>(size), wait_ms, out);
    CommandEnd end;
    end.how = static_cast<CommandEnd::How>(out[0]);
    end.value = out[1];
    end.stopped_reading = out[2] != 0;
    end.first_line.resize(static_cast<std::size_t>(line_size));
    if (line_size > 0) js_printer_command_line(end.first_line.data(), line_size);
    return end;
}
int node_check_program(const char* path) { return js_check_program(path); }

int node_write(int fd, const char* bytes, std::size_t size) {
    const int e = js_node_write(fd, bytes, static_cast<int>(size));
    return e == 0 ? 0 : local_errno(e);
}

std::size_t node_written_before_fault() { return static_cast<std::size_t>(js_node_written_before_fault()); }

double node_stdout_file_size() { return js_stdout_file_size(); }

void node_stdout_cut_back(double whole, double at) { js_stdout_cut_back(whole, at); }

int node_input_open(const char* name) {
    const int r = js_input_open(name);
    return r >= 0 ? r : -local_errno(-r);
}

long node_input_read(int fd, char* buf, std::size_t size) {
    const int r = js_input_read(fd, buf, static_cast<int>(size));
    return r >= 0 ? r : -local_errno(-r);
}

void node_input_close(int fd) { js_input_close(fd); }

bool node_isatty(int fd) { return js_isatty(fd) != 0; }

void node_exit(int status) {
    js_node_exit(status);
    __builtin_unreachable();
}

}  // namespace veldor::web
