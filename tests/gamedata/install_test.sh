#!/usr/bin/env bash
# The install as a user gets it: `cmake --install` into a temporary root, every
# path in place, a clean desktop entry and manual page, icons of the right
# sizes; then, with the installed tree read-only, each installed program runs
# in a private X server from an unrelated folder, is quit with F12 and Return,
# ends with 0, keeps its settings and scores under $XDG_DATA_HOME/orvinax/ and
# leaves the installed tree untouched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/private_x.sh"
build="$1"

work=$(mktemp -d)
cleanup() { chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
root="$work/root"
prefix="$root/usr"
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log"

for path in bin/orvinax share/orvinax/data/Textes0.txt share/orvinax/data/scripts/SCRIPTPRINCIPAL.TXT \
            share/orvinax/html/index.html share/orvinax/repertoire.ini share/applications/orvinax.desktop \
            share/icons/hicolor/48x48/apps/orvinax.png share/icons/hicolor/256x256/apps/orvinax.png \
            share/man/man6/orvinax.6 share/man/man6/orvinax-d3d8.6 share/doc/orvinax/copyright-DejaVu; do
  [ -e "$prefix/$path" ] || fail "missing $path"
done
for unwanted in make_data script_check game_d3d9; do
  [ -z "$(find "$root" -name "$unwanted*")" ] || fail "$unwanted is installed"
done
[ -z "$(find "$root" -path '*tests*' -o -path '*bench*')" ] || fail "tests or benchmarks are installed"

desktop-file-validate "$prefix/share/applications/orvinax.desktop" || fail "desktop entry"
man_warnings=$(groff -man -ww -z "$prefix/share/man/man6/orvinax.6" 2>&1)
[ -z "$man_warnings" ] || fail "manual page: $man_warnings"

png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }
for size in 48 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orvinax.png"
  [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "icon $icon is $(png_size "$icon")"
  [ "$(od -An -tu1 -j25 -N1 "$icon" | tr -d ' ')" = 6 ] || fail "icon $icon is not RGBA"
done

chmod -R a-w "$root"
snapshot() { (cd "$root" && find . -printf '%p %s %T@\n' | sort); }
before=$(snapshot)

run_installed() {
  local program="$1" home="$work/home-$1"
  mkdir -p "$home/xdg" "$home/elsewhere"
  cat >"$work/drive-$program.sh" <<DRIVE
#!/usr/bin/env bash
cd "$home/elsewhere"
env -u GAME_DRIVE_ROOT -u GAME_DATA_DIR SDL_VIDEODRIVER=x11 HOME="$home" XDG_DATA_HOME="$home/xdg" SDL_AUDIODRIVER=dummy \
  GAME_NO_BROWSER=1 GAME_WINDOWED=1 LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 \
  "$prefix/bin/$program" >"$home/out.txt" 2>&1 &
pid=\$!
window=\$(timeout 300 xdotool search --sync --onlyvisible --pid \$pid | head -1)
# Keys go to the focused window: there is no window manager to give it focus.
xdotool windowfocus --sync "\$window"
xdotool mousemove --window "\$window" 10 10
# F12 ends the game from its first messages on; even then the game makes its
# video device, from which its way out saves, before it ends.
bash "$here/quit_game.sh" \$pid
wait \$pid
DRIVE
  chmod +x "$work/drive-$program.sh"
  local status=0
  in_private_x 500 "$work/drive-$program.sh" || status=$?
  [ "$status" = 0 ] || { cat "$home/out.txt" >&2; fail "$program ended with $status"; }
  for file in config.txt highscores.dat; do
    [ -n "$(find "$home/xdg/orvinax" -name "$file")" ] || fail "$program kept no $file under XDG_DATA_HOME/orvinax"
  done
}

run_installed orvinax
if [ -e "$prefix/bin/orvinax-d3d8" ]; then run_installed orvinax-d3d8; fi

[ "$before" = "$(snapshot)" ] || fail "the installed tree changed while the programs ran"
echo "install test passed"
