"""package_test.py — the Debian package, built, checked as Debian checks packages, and
played from where it unpacks.

tools/package/make-deb.sh builds quillibrant_VERSION_ARCH.deb from the build folder;
lintian reports no error on it; what it holds passes appstreamcli validate (the metainfo)
and desktop-file-validate (the menu entry); its Depends names the SFML libraries;
unpacked with dpkg-deb -x into a fresh root, it holds every file where Debian puts it,
and the unpacked game, started from an unrelated folder, finds its data at its installed
place: the title shows, a key brings the room with its music, closing ends it with 0.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
import installed  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
METAINFO = "usr/share/metainfo/io.github.quillibrant.Quillibrant.metainfo.xml"


def run(words, **kw):
    return subprocess.run(words, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, **kw)


def main():
    args = e2e.parse_args(lambda p: p.add_argument("--build", required=True, help="the build folder"))
    e2e.require_real_window_tools()
    missing = [t for t in ("dpkg-deb", "dpkg-shlibdeps", "lintian", "appstreamcli", "convert")
               if shutil.which(t) is None]
    if missing:
        print("%s: %s not installed (tools/test-packages.txt)"
              % ("FAIL" if os.environ.get("CI") == "true" else "SKIP", ", ".join(missing)))
        sys.exit(1 if os.environ.get("CI") == "true" else e2e.SKIP)
    checks = e2e.Checks()
    r = run([os.path.join(SOURCE, "tools", "package", "make-deb.sh"), args.build])
    lines = r.stdout.decode(errors="replace").splitlines()
    deb = lines[-1] if lines else ""
    if not checks.check(r.returncode == 0 and re.search(r"/quillibrant_[0-9.]+_[a-z0-9]+\.deb$", deb)
                        and os.path.isfile(deb), "make-deb.sh builds the package and prints its path (%s)" % deb):
        print("\n".join(lines[-30:]))
        checks.finish()

    l = run(["lintian", "--fail-on", "error", deb])
    report = l.stdout.decode(errors="replace")
    errors = [x for x in report.splitlines() if x.startswith("E:")]
    checks.check(l.returncode == 0 and not errors, "lintian reports no error (%s)" % (errors or "none"))
    print(report.strip())

    info = run(["dpkg-deb", "-f", deb, "Package", "Version", "Section", "Depends"]).stdout.decode()
    checks.check("Section: games" in info and re.search(r"Depends:.*libsfml-graphics2\.5.*libsfml-window2\.5", info)
                 and "libc6" in info, "the control file: section games, Depends from the libraries (%s)"
                 % " ".join(info.split()))

    root = os.path.join(args.out, "package", "root")
    shutil.rmtree(os.path.dirname(root), ignore_errors=True)
    os.makedirs(root)
    x = run(["dpkg-deb", "-x", deb, root])
    checks.check(x.returncode == 0, "dpkg-deb -x unpacks it")
    wanted = ["usr/games/quillibrant", "usr/bin/quillibrant-sim", "usr/bin/quillibrant-solve",
              "usr/bin/quillibrant-check", "usr/bin/quillibrant-preview",
              "usr/share/applications/quillibrant.desktop", METAINFO,
              "usr/share/icons/hicolor/64x64/apps/quillibrant.png",
              "usr/share/icons/hicolor/256x256/apps/quillibrant.png",
              "usr/share/man/man6/quillibrant.6.gz", "usr/share/doc/quillibrant/copyright",
              "usr/share/doc/quillibrant/changelog.gz"]
    missing = [f for f in wanted if not os.path.isfile(os.path.join(root, f))]
    checks.check(not missing, "it holds the game, the tools, menu entry, icons, metainfo, man page "
                              "and copyright (missing: %s)" % (missing or "none"))
    data = os.path.join(root, "usr/share/games/quillibrant/assets")
    have = sorted(os.listdir(data)) if os.path.isdir(data) else []
    checks.check(have == sorted(f for f in os.listdir(args.assets) if f != "icon.png"),
                 "its data is in /usr/share/games/quillibrant/assets (%s)" % " ".join(have))
    sizes = [e2e.png_size(os.path.join(root, "usr/share/icons/hicolor/%s/apps/quillibrant.png" % s))
             for s in ("64x64", "256x256")]
    checks.check(sizes == [(64, 64), (256, 256)], "the icons are 64 and 256 pixels (%s)" % sizes)
    a = run(["appstreamcli", "validate", "--no-net", os.path.join(root, METAINFO)])
    checks.check(a.returncode == 0, "appstreamcli validate accepts the metainfo (%s)"
                 % a.stdout.decode(errors="replace").strip().splitlines()[-1:])
    validator = shutil.which("desktop-file-validate")
    if validator:
        d = run([validator, os.path.join(root, "usr/share/applications/quillibrant.desktop")])
        checks.check(d.returncode == 0 and not d.stdout.strip(),
                     "desktop-file-validate accepts the menu entry (%s)" % (d.stdout.decode().strip() or "clean"))
    with open(os.path.join(root, "usr/share/applications/quillibrant.desktop")) as f:
        checks.check("Exec=/usr/games/quillibrant\n" in f.read(), "the menu entry runs /usr/games/quillibrant")

    # The unpacked game, from an unrelated folder with no assets/ of its own: it finds its
    # data at its installed place (the room, drawn from the installed sprite sheet).
    installed.play(args, checks, [os.path.join(root, "usr/games/quillibrant")],
                   os.path.join(args.out, "package", "elsewhere"), have, e2e.near((128, 128, 128), 127))
    checks.finish()


if __name__ == "__main__":
    main()
