#!/usr/bin/env bash
# The dialog where no display can be opened (none named, or one that is not
# there) ends with one clear line and status 1, not with Qt's abort:
#   no_display_test.sh DIALOG
set -uo pipefail
dialog="$1"
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
failed=0
for display in "" ":9999"; do
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$dialog" 2>"$err" >/dev/null
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$dialog" 2>"$err" >/dev/null
  fi
  status=$?
  lines="$(wc -l <"$err")"
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q "无法打开显示，对话框需要桌面会话" "$err"; then
    echo "DISPLAY='$display': status $status, $lines lines on standard error:" >&2
    cat "$err" >&2
    failed=1
  fi
done
exit "$failed"
