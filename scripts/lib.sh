# Shared settings of the scripts: sourced, not run.
KORRIN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KORRIN_ROOT
export KORRIN_OPT=/opt/korrin
export KORRIN_WIN_DEPS="$KORRIN_OPT/win64-deps"
export WINEPREFIX="${KORRIN_WINEPREFIX:-$KORRIN_OPT/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's Direct3D makes its calls on the program's own thread: its command
# stream thread spins while it waits, which cost the Windows tests a fifth of
# their processor time on a busy machine.
export WINE_D3D_CONFIG="${WINE_D3D_CONFIG:-csmt=0}"
# A fresh clone reuses the compile cache of earlier ones.
export CCACHE_BASEDIR="$KORRIN_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
KORRIN_JOBS="$(nproc)"

# with_build_lock FOLDER COMMAND...: runs COMMAND holding the build folder's
# lock: scripts that run side by side may build the same folder, and two
# builds at once in one folder would spoil Ninja's records.
with_build_lock() {
  local folder=$1
  shift
  mkdir -p "$(dirname "$folder")" || return 1
  (flock 7 && "$@") 7>"$folder.lock"
}

log() { printf '\n== %s  [%s]\n' "$*" "$(date +%T)"; }

# start_xvfb VAR [WxHxDEPTH]: starts a private virtual display (1280x1024x24
# unless told) and stores its name in VAR; the caller stops it with stop_xvfb.
XVFB_PID=""
start_xvfb() {
  local n size="${2:-1280x1024x24}"
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "$size" -nolisten tcp -noreset >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      # Ours only when the lock names our server: another script starting
      # a display at the same moment may have taken this number.
      [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ] &&
        { printf -v "$1" ':%s' "$n"; return 0; }
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    stop_xvfb
  done
  echo "could not start Xvfb" >&2
  return 1
}
stop_xvfb() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  return 0
}

# wine_reset: stops the prefix's Wine server and what runs under it, so the
# next Wine program starts one on the current display (a server keeps the X
# display it started on, and fails once that display is gone).
wine_reset() {
  timeout 20 wineserver -k 2>/dev/null
  timeout 20 wineserver -w 2>/dev/null
  return 0
}

# wine_prefix_copy: makes a copy of the prefix beside it for one user (a
# test step) and prints its path; the user removes it. The Windows folder
# is hard-linked (nothing writes its files in place; the registry is
# replaced through a new file), the rest is copied: a fraction of a second.
wine_prefix_copy() {
  local copy entry
  copy=$(mktemp -d "$WINEPREFIX.copy.XXXXXX") || return 1
  for entry in "$WINEPREFIX"/* "$WINEPREFIX"/.[!.]*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    # The Wine server's folder (named in the file wineserver) is not shared.
    case "$(basename "$entry")" in drive_c | wineserver) continue ;; esac
    cp -a "$entry" "$copy/" || return 1
  done
  mkdir "$copy/drive_c" || return 1
  for entry in "$WINEPREFIX"/drive_c/*; do
    if [ "$(basename "$entry")" = windows ]; then
      cp -al "$entry" "$copy/drive_c/" 2>/dev/null || cp -a "$entry" "$copy/drive_c/" || return 1
    else
      cp -a "$entry" "$copy/drive_c/" || return 1
    fi
  done
  echo "$copy"
}
