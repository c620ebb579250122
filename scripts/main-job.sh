#!/bin/sh
# The main job: installs what is missing, builds, and shows a real crash reported end to
# end. A sample product that links the catcher crashes in a named function; its catcher
# starts Tolvex, which dumps it, packs the report and uploads it to a local HTTPS
# collector on loopback. The job prints the pipeline's result, what the collector
# stored and the crashed thread's backtrace read from the received dump by lldb.
# Every value it configures (upload key, archive password, tables) is made up.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"

product="$here/build/product"
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvex-main-job.XXXXXX")
collector_pid=""
xvfb_pid=""
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$collector_pid" ]; then
    kill "$collector_pid" 2>/dev/null || true
    wait "$collector_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT INT TERM

echo "== starting the report collector on loopback"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1 -keyout "$work/collector.key" -out "$work/collector.pem" 2>/dev/null
mkdir -p "$work/stored" "$work/tmp"
python3 "$here/tests/tools/collector.py" --port 0 --cert "$work/collector.pem" --key "$work/collector.key" \
  --out "$work/stored" --deadline 300 >"$work/collector.port" &
collector_pid=$!
port=""
for _ in $(seq 1 100); do
  port=$(head -n 1 "$work/collector.port" 2>/dev/null || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the collector did not start"; exit 1; }
echo "collector: https://127.0.0.1:$port (pid $collector_pid)"

# Made-up key, password and descrambler tables; the settings hold only scrambled forms.
upload_key="made-up-upload-key-for-demo-00001"
archive_password="made-up-pw12"
python3 - "$work/hklm.reg" "127.0.0.1:$port" "$work/collector.pem" "$upload_key" "$archive_password" <<'PY'
import base64, sys
path, server, ca, key, password = sys.argv[1:]
standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
alphabet = "0123456789+/ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
table = "".join(chr(c) for c in range(126, 32, -1))  # reversed symbols: its own inverse
def scramble(plain):
    substituted = "".join(table[ord(c) - 33] if 33 <= ord(c) <= 126 else c for c in plain)
    encoded = base64.b64encode(substituted.encode("latin-1")).decode().rstrip("=")
    return encoded.translate(str.maketrans(standard, alphabet))
def reg(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'
with open(path, "w", newline="") as f:
    f.write("Windows Registry Editor Version 5.00\r\n\r\n")
    f.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH]\r\n")
    f.write('"GenerateDebugOutput"=dword:00000001\r\n\r\n')
    f.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norva Software GmbH\\Tolvex]\r\n")
    for name, value in [("ReportServer", server), ("UploadKey", scramble(key)),
                        ("ArchivePassword", scramble(password)), ("ScrambleAlphabet", alphabet),
                        ("ScrambleTable", table), ("TrustedCAFile", ca)]:
        f.write('"%s"=%s\r\n' % (name, reg(value)))
PY

echo "== running the sample product; it crashes in sample_product_faulting_function"
status=0
env TMPDIR="$work/tmp" XDG_STATE_HOME="$work/state" NORVA_ALLUSERS_DIR="$work/allusers" NORVA_HKLM_FILE="$work/hklm.reg" \
  NORVA_HKCU_FILE="$work/hkcu.reg" NORVA_LOG_FILE="$work/tolvex.log" NORVA_SETTINGS_FILE="$work/settings.ini" \
  QT_QPA_PLATFORM= timeout 120 "$product/crashing_product" silent || status=$?
if [ "$status" -eq 137 ]; then
  echo "the crashed product was ended by Tolvex (killed by signal 9)"
else
  echo "the crashed product ended with status $status"
fi

# Tolvex goes on packing and uploading after it has ended the crashed process.
for _ in $(seq 1 600); do
  grep -q "PrepareAndSendReport: Result" "$work/tolvex.log" 2>/dev/null && break
  sleep 0.2
done

echo "== the pipeline's result (from Tolvex's trace)"
grep -E "Preparing folder|Checking reports limit|Getting dump|Saving extra info|Compressing report|Initializaing settings store|Server responce|Sent succesfully|Failed to send report|PrepareAndSendReport: Result" \
  "$work/tolvex.log" | sed 's/^/  /' || true
grep -q "PrepareAndSendReport: Result = 0" "$work/tolvex.log" || { echo "the report was not sent"; exit 1; }

# Prints what the collector stored for one request: the form fields and the archive.
show_request() {
  python3 - "$1" <<'PY'
import json, os, sys
folder = sys.argv[1]
request = json.load(open(os.path.join(folder, "request.json")))
print("  %s %s" % (request["method"], request["path"]))
for index, part in enumerate(request["parts"], 1):
    content = os.path.join(folder, "part-%d.bin" % index)
    if part.get("filename"):
        print("  %-16s archive %s, %d bytes" % (part["name"], part["filename"], os.path.getsize(content)))
    else:
        print("  %-16s %s" % (part["name"], open(content, "rb").read().decode("latin-1")))
PY
}
archive_of() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]+"/request.json")); print([sys.argv[1]+"/part-%d.bin" % i for i, p in enumerate(r["parts"], 1) if p.get("filename")][0])' "$1"
}

echo "== what the collector stored"
request="$work/stored/1"
show_request "$request"
archive=$(archive_of "$request")

echo "== the crashed thread's backtrace, read from the received dump by lldb"
mkdir -p "$work/received"
unzip -q -o -P "$archive_password" "$archive" -d "$work/received"
ls -l "$work/received" | sed 's/^/  /'
PYTHONPATH=/usr/lib/llvm-14/lib/python3.11/dist-packages \
  lldb-14 -b -c "$work/received/Dump.dmp" "$product/crashing_product" -o "bt" 2>&1 | sed 's/^/  /'

echo "== the same crash reported through the dialog, on a virtual X server (Xvfb)"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/xvfb.display" 2>/dev/null &
xvfb_pid=$!
display=""
for _ in $(seq 1 100); do
  display=$(head -n 1 "$work/xvfb.display" 2>/dev/null || true)
  [ -n "$display" ] && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
echo "X server: $DISPLAY (pid $xvfb_pid)"
x() { LC_ALL=C.UTF-8 timeout 60 xdotool "$@"; }

env TMPDIR="$work/tmp" XDG_STATE_HOME="$work/state" NORVA_ALLUSERS_DIR="$work/allusers" NORVA_HKLM_FILE="$work/hklm.reg" \
  NORVA_HKCU_FILE="$work/hkcu.reg" NORVA_LOG_FILE="$work/tolvex-dialog.log" NORVA_SETTINGS_FILE="$work/settings.ini" \
  QT_QPA_PLATFORM= WAYLAND_DISPLAY= LANG=en_US.UTF-8 LC_ALL= \
  timeout 120 "$product/crashing_product" dialog >/dev/null 2>&1 &
product_pid=$!
dialog=$(x search --sync --onlyvisible --name '^Application terminated$' | head -n 1)
[ -n "$dialog" ] || { echo "the dialog did not appear"; exit 1; }
echo "the dialog is on the screen (window $dialog); typing as a user would"
x windowfocus --sync "$dialog"
# A person reads the window before acting on it; the dialog holds keys and clicks that
# come in its first moments, as they may have been meant for another window.
sleep 1.5
email="anna.kowalska@example.org"
description="It crashed while I was saving. Grüße aus Köln — Привет"
x key Tab Tab  # from "Send now" past the close button to the e-mail box
x type --delay 60 "$email"
x key Tab
x type --delay 60 "$description"
import -window root "$here/build/dialog-main-job.png"
echo "screenshot of the filled-in dialog: build/dialog-main-job.png"
eval "$(x getwindowgeometry --shell "$dialog")"
sleep 1
x mousemove --sync $((X + 590)) $((Y + 508)) click 1  # "Send now"
box=""
for _ in $(seq 1 300); do
  box=$(x search --onlyvisible --name '.' 2>/dev/null | grep -v "^$dialog\$" | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no message box appeared"; exit 1; }
sleep 1.5
import -window root "$here/build/dialog-main-job-box.png"
echo "screenshot of the closing message box: build/dialog-main-job-box.png"
grep -o "TfrmDumpOptions: showing .*" "$work/tolvex-dialog.log" | sed 's/^/  /' || true
x key Return  # OK
status=0
wait "$product_pid" || status=$?
[ "$status" -eq 137 ] && echo "the crashed product was ended by Tolvex (killed by signal 9)"
for _ in $(seq 1 100); do
  x search --onlyvisible --name '^Application terminated$' >/dev/null 2>&1 || break
  sleep 0.1
done
echo "the dialog closed"

echo "== what the collector stored for the dialog's report"
request="$work/stored/2"
[ -f "$request/request.json" ] || { echo "the collector holds no second report"; exit 1; }
show_request "$request"
mkdir -p "$work/received-dialog"
unzip -q -o -P "$archive_password" "$(archive_of "$request")" ExtraData.xml -d "$work/received-dialog"
echo "  ExtraData.xml inside the archive:"
sed 's/^/    /' "$work/received-dialog/ExtraData.xml"
