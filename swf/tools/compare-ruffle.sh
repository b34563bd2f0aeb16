#!/usr/bin/env bash
# Compares our rendering of SWF movies with another player's, pixel by
# pixel: Ruffle (npm @ruffle-rs/ruffle) in Debian's headless Chromium
# (driven by ruffle-shot.mjs, which waits for Ruffle to draw), with
# the page's clock frozen at fixed instants in UTC. Prints a table of the
# RMSE per movie and instant and writes side-by-side pictures (ours left)
# into the work folder.
#   swf/tools/compare-ruffle.sh [--max-rmse R] [--features] [--scripts] [MOVIE.swf[:FRAMES] ...]
# With no movie named: Clock.swf at four instants. --features adds the
# drawing feature movies that `swfgen features` writes, --scripts the script
# movies of `swfgen scripts`, at one instant. Each movie plays FRAMES frames
# before it is compared (default 1; the generated movies' counts come from
# the frames.txt swfgen writes beside them); Ruffle plays in real time, so
# it is given that long and more.
# R is a fraction (default 0.03); the script fails when a movie is above it.
set -euo pipefail
MAX_RMSE=0.03
FEATURES=0
SCRIPTS=0
MOVIES=()
while [ $# -gt 0 ]; do
  case "$1" in
    --max-rmse) MAX_RMSE="$2"; shift 2 ;;
    --features) FEATURES=1; shift ;;
    --scripts) SCRIPTS=1; shift ;;
    [0-9]*) MAX_RMSE="$1"; shift ;;  # the older form: the limit alone
    *) MOVIES+=("$1"); shift ;;
  esac
done
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build-swf}"
WORK="${RUFFLE_WORK_DIR:-$ROOT/build-ruffle}"
RUFFLE_VERSION=0.6.0

if ! command -v chromium >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends chromium
fi
mkdir -p "$WORK/movies"
if [ ! -f "$WORK/node_modules/@ruffle-rs/ruffle/ruffle.js" ]; then
  (cd "$WORK" && npm install --no-audit --no-fund --silent "@ruffle-rs/ruffle@$RUFFLE_VERSION")
fi
[ -f "$BUILD/build.ninja" ] || cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target swf_snapshot swfgen clock_swf -j2 >/dev/null
ln -sfn "$WORK/node_modules/@ruffle-rs/ruffle" "$WORK/ruffle"

# Each entry: movie file in $WORK/movies, the frames it plays, then the
# instants (h:m:s UTC) to show it at.
PLAN=()
if [ ${#MOVIES[@]} -eq 0 ]; then
  cp "$BUILD/stage/Clock.swf" "$WORK/movies/Clock.swf"
  PLAN+=("Clock.swf 1 10:08:37 03:00:40 18:15:30 23:59:59")
fi
NAMED=()
for m in "${MOVIES[@]}"; do
  file="${m%%:*}"; frames=1
  [ "$file" != "$m" ] && frames="${m##*:}"
  cp "$file" "$WORK/movies/$(basename "$file")"
  NAMED+=("$(basename "$file")")
  PLAN+=("$(basename "$file") $frames 10:08:37")
done
GENERATED=()
[ "$FEATURES" = 1 ] && GENERATED+=(features)
[ "$SCRIPTS" = 1 ] && GENERATED+=(scripts)
for kind in "${GENERATED[@]}"; do
  list="$WORK/movies/$kind.txt"
  rm -f "$WORK/movies/frames.txt"
  "$BUILD/swf/swfgen" "$kind" "$WORK/movies"
  mv "$WORK/movies/frames.txt" "$list"
  while read -r n frames; do
    printf '%s\n' "${NAMED[@]}" | grep -qx "$n" && continue
    PLAN+=("$n $frames 10:08:37")
  done <"$list"
done

cat > "$WORK/page.html" <<'HTML'
<!doctype html><html><head><style>html,body{margin:0;padding:0;background:#808080;overflow:hidden}</style>
<script>
const params = new URLSearchParams(location.search);
const FIXED = Number(params.get('t'));
const RealDate = Date;
class FixedDate extends RealDate {
  constructor(...a) { if (a.length === 0) super(FIXED); else super(...a); }
  static now() { return FIXED; }
}
window.Date = FixedDate;
window.RufflePlayer = { config: { autoplay: "on", unmuteOverlay: "hidden", splashScreen: false,
  wmode: "transparent", scale: "noBorder", quality: "high", letterbox: "off", contextMenu: "off",
  preloader: false, warnOnUnsupportedContent: false, logLevel: "error" } };
</script>
<script src="ruffle/ruffle.js"></script>
</head><body><div id="c" style="width:400px;height:400px"></div>
<script>
const player = window.RufflePlayer.newest().createPlayer();
player.style.width = '400px'; player.style.height = '400px';
document.getElementById('c').appendChild(player);
player.ruffle().load({ url: "movies/" + params.get('movie'), wmode: "transparent", scale: "noBorder",
                       backgroundColor: null });
</script></body></html>
HTML

PORT=$(( 20000 + RANDOM % 20000 ))
/usr/bin/python3 -m http.server "$PORT" --bind 127.0.0.1 --directory "$WORK" >"$WORK/http.log" 2>&1 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true' EXIT
sleep 1

status=0
printf '%-28s %-6s %-9s %-9s %s\n' movie frames "UTC" RMSE verdict
for entry in "${PLAN[@]}"; do
  read -r movie frames instants <<<"$entry"
  for hms in $instants; do
    IFS=: read -r h m s <<<"$hms"
    t=$(( (20000 * 86400 + 10#$h * 3600 + 10#$m * 60 + 10#$s) * 1000 + 250 ))
    name="${movie%.swf}-${h}${m}${s}"
    timeout 200 node --experimental-websocket "$ROOT/swf/tools/ruffle-shot.mjs" \
      "http://127.0.0.1:$PORT/page.html?t=$t&movie=$movie" "$WORK/$name-ruffle.png" $(( 3000 + frames * 100 )) 2>/dev/null
    "$BUILD/swf/swf_snapshot" "$WORK/movies/$movie" "$WORK/$name-ours.pam" 400 "$t" "$frames"
    convert "$WORK/$name-ours.pam" -background '#808080' -flatten "$WORK/$name-ours.png"
    convert "$WORK/$name-ours.png" "$WORK/$name-ruffle.png" +append "$WORK/$name-side.png"
    rmse=$(compare -metric RMSE "$WORK/$name-ours.png" "$WORK/$name-ruffle.png" null: 2>&1 | sed "s/.*(\(.*\))/\1/" || true)
    verdict=ok
    if awk -v r="$rmse" -v m="$MAX_RMSE" 'BEGIN{exit !(r > m)}'; then verdict=DIFFERENT; status=1; fi
    printf '%-28s %-6s %-9s %-9s %s  %s\n' "$movie" "$frames" "$hms" "$rmse" "$verdict" "$WORK/$name-side.png"
  done
done
exit $status
