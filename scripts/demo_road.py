"""The body of scripts/demo (run it through scripts/demo, which builds first
and gives the demo its own Wine prefix)."""

import argparse
import pathlib
import shutil
import sys
import tempfile
import textwrap

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "testing" / "python"))

from installer_fixtures import (APP_ARCHIVE, CLIENT_STATE_KEY, HIVES, INSTALLER, UID_KEY, UNZIPPER,  # noqa: E402
                                UPDATE_KEY, LogEndpoint, client_environment, delete_registry_tree,
                                installer_log_text, linux_path, prepare_installer_folder, read_client_report,
                                registry_values, set_registry_string, split_output, windows_temp_folder)
from vantile_testing import run_windows, to_windows_path  # noqa: E402

TRACE_RECORDS = "1a2b:bootstrap: downloading finished|1a2c:bootstrap: starting VantileInstaller.exe"
SAVED = ROOT / "build" / "demo" / "received"


def heading(text):
    print(f"\n== {text}")


def show(lines, empty="(none)", indent="   "):
    lines = list(lines)
    for line in lines or [empty]:
        print(textwrap.indent(line, indent))


def show_registry(install_type, key):
    values = registry_values(install_type, key)
    print(f"   {HIVES[install_type]}\\{key}  (32-bit view)")
    if values is None:
        print("      (no such key)")
        return
    for name, value in values.items():
        print(f"      {name} = {value!r}")


def main():
    parser = argparse.ArgumentParser(description="Runs the installer's road once under Wine and shows it.")
    parser.add_argument("--install-type", choices=["MACHINE", "USER"], default="MACHINE",
                        help="the /InstallType: switch (default MACHINE)")
    parser.add_argument("--client-exit-code", type=int, default=3,
                        help="what the demo client installer exits with; 3 is its success (default 3)")
    options = parser.parse_args()

    print("Vantile installer demo. VantileInstaller.exe is the shipped program, run under Wine;")
    print("around it stand what a real machine would have: the updater's registry key, a bootstrap")
    print("sending trace records, the client's own installer (a demo program that exits with a chosen")
    print("code) and the log endpoint (a loopback server holding a certificate for the real host,")
    print("trusted only inside the demo's Wine prefix while it runs).")

    heading("preparing")
    wine_temp = windows_temp_folder()  # creates the demo's Wine prefix on first use
    log_folder_text = wine_temp + "\\Vantile"
    log_folder = linux_path(log_folder_text)
    shutil.rmtree(log_folder, ignore_errors=True)
    for hive in HIVES:
        delete_registry_tree(hive, UPDATE_KEY)
    set_registry_string(options.install_type, UID_KEY, "uid", "demo-updater-id")

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="vantile-demo-"))
    download = scratch / "download"
    installer = prepare_installer_folder(download)
    report = scratch / "client-report"
    print(f"   download folder {download}  ({to_windows_path(download)} under Wine):")
    show(sorted(p.name for p in download.iterdir()), indent="      ")
    print(f"   {APP_ARCHIVE} holds app/Vantile.exe, the demo client installer")
    print(f"   the updater's id: uid = 'demo-updater-id' under {HIVES[options.install_type]}\\{UID_KEY}")

    args = [f"/InstallType:{options.install_type}", "/IsAutoUpdate:YES", "--channel-id=stable"]
    heading(f"running {INSTALLER} {' '.join(args)}")
    with LogEndpoint() as endpoint:
        env = {**endpoint.environment(), **client_environment(report, options.client_exit_code),
               "VANTILE_TEST_TRACE_RECORDS": TRACE_RECORDS, "LANG": "en_US.UTF-8"}
        done = run_windows(installer, args, cwd=scratch, env=env)
        uploads = endpoint.take_uploads()
    printed = split_output(done.stdout, done.stderr)

    heading(f"exit code: {done.returncode}" + ("  (success)" if done.returncode == 0 and not printed.err else ""))

    heading("lines the installer printed on standard output")
    show(printed.out)
    heading("lines on standard error")
    show(printed.err)
    heading("records of the default event logger (the extractor and the trace worker log there)")
    show(printed.events)

    heading("the client's installer (app\\Vantile.exe, unpacked from the archive) was started")
    client = read_client_report(report)
    if client is None:
        show(["(it never ran)"])
    else:
        print(f"   in the working directory {client[0]}")
        print("   with the arguments")
        show(client[1], indent="      ")

    heading("registry values the updater reads after the run")
    show_registry(options.install_type, UID_KEY)
    show_registry(options.install_type, CLIENT_STATE_KEY)
    print("   (a failed install writes InstallerResult, InstallerError and InstallerResultUIString here;")
    print("    a successful one writes nothing)")

    heading(f"what the log endpoint received (https://{endpoint.host}/installer/log)")
    if SAVED.exists():
        shutil.rmtree(SAVED)
    SAVED.mkdir(parents=True)
    if not uploads:
        show([], empty="(nothing)")
    for upload in uploads:
        (SAVED / upload.file_name).write_bytes(upload.content)
        trace = upload.file_name.startswith("vnt_trace_")
        text = upload.content.decode("utf-8", "replace") if trace else installer_log_text(upload.content)
        (SAVED / (upload.file_name + ".txt")).write_text(text)
        kind = "trace log (text)" if trace else "installer log (zlib streams), decompressed"
        print(f"   {upload.method} through a tunnel to {upload.tunnel}: updater_id = {upload.updater_id!r}, "
              f"file {upload.file_name!r}, {len(upload.content)} bytes, {kind}:")
        show(text.splitlines(), empty="(empty)", indent="      ")
    print(f"   (saved in {SAVED})")

    heading(f"the log folder {log_folder_text} after the run")
    left = sorted(p.name for p in log_folder.iterdir()) if log_folder.is_dir() else []
    show(left, empty="(empty: every uploaded file is deleted)")

    shutil.rmtree(scratch, ignore_errors=True)
    if options.client_exit_code == 3:
        print("\nTry scripts/demo --client-exit-code 1602 to see a failed install and its registry values.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
