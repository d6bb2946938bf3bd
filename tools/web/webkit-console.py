#!/usr/bin/python3
# webkit-console.py — a tiny WebKitGTK browser that reports a page's console, for the engine
# tests (tools/web/engines.js): the stock MiniBrowser driven by WebKitWebDriver reports none.
# Opens URL in a fresh profile of its own (no cache, no service worker from an earlier run:
# a folder removed at the end; WebKit's "ephemeral" context writes no console to stdout),
# writes every console message to standard output as WebKit words it ("CONSOLE LOG ...",
# "CONSOLE OTHER WARN ..." for what the engine itself warns of), and exits 0 with a last line
# "QUILL-DONE" once the JavaScript expression UNTIL is true in the page, or 2 after SECONDS.
#   xvfb-run -a tools/web/webkit-console.py URL UNTIL SECONDS
import shutil
import sys
import tempfile

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

POLL_MS = 200


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: webkit-console.py URL UNTIL SECONDS\n")
        return 2
    url, until, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    settings = WebKit2.Settings()
    settings.set_enable_write_console_messages_to_stdout(True)
    profile = tempfile.mkdtemp(prefix="quill-webkit-")
    data = WebKit2.WebsiteDataManager(base_data_directory=profile, base_cache_directory=profile)
    view = WebKit2.WebView(web_context=WebKit2.WebContext(website_data_manager=data), settings=settings)
    window = Gtk.Window()
    window.set_default_size(1280, 800)
    window.add(view)
    window.show_all()
    outcome = {"code": 2}

    def finish(code):
        outcome["code"] = code
        Gtk.main_quit()
        return False

    def answered(web_view, result):
        try:
            value = web_view.evaluate_javascript_finish(result)
        except GLib.Error:
            return  # the page is not there yet
        if value.to_boolean():
            sys.stdout.write("QUILL-DONE\n")
            sys.stdout.flush()
            finish(0)

    def poll():
        view.evaluate_javascript("Boolean(%s)" % until, -1, None, None, None, answered)
        return True

    GLib.timeout_add(POLL_MS, poll)
    GLib.timeout_add(int(seconds * 1000), finish, 2)
    view.load_uri(url)
    Gtk.main()
    shutil.rmtree(profile, ignore_errors=True)
    return outcome["code"]


if __name__ == "__main__":
    sys.exit(main())
