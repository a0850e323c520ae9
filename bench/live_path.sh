#!/usr/bin/env bash
# The live path of the whole program at 1280x720, beside the ffmpeg tool doing the same work.
#
# The program runs headless with the synthetic camera and a prepared settings file: a preview
# rate of 30 frames a second, the text and the time stamp, and two image effects (horizontal
# flip and contrast). Its "frames" trace gives a line per delivered frame with its tick. Each
# figure is the median of the runs, every process pinned to the same cores.
#
# Preview, per camera (24-bit rows, YUY2, MJPEG): the frames per second delivered against the 30
# asked for, and the processor time of the whole process per frame (every thread: the camera,
# its conversion, the composition, the effects, the window), and the program's own: the same
# without the synthetic camera's thread ("korcam-camera", read from /proc/PID/task), which
# packs or encodes and hands over each frame as a real camera's hardware does apart from the
# host. The preview's ratio and its verdict use the program's own figure; the whole process's
# stays in the table beside it.
#
# Movie, per camera (24-bit rows, MJPEG): a movie of 60 s at 30 frames a second started by a
# moment of motion: the frames the file holds, the frames dropped (the trace, and the lines the
# error log got), and the processor time per recorded frame (the preview is off meanwhile), of
# the whole process and the program's own as above; the movie's verdict uses the program's own.
#
# ffmpeg: its test source at 30 frames a second with two text stamps, a horizontal flip and a
# contrast change, on YUV pixels (its own format) and on 24-bit pixels, and the same with MJPEG
# encoding into an AVI file (the movie's work); processor time per frame, and the rate it holds
# when paced to real time.
#
# Side by side (--side-by-side): every preview and movie run has ffmpeg doing the same work at the
# same time, paced to real time at 30 frames a second, on cores of its own (--ffmpeg-cores). Both
# are measured over the same window, so a change in the machine's load meets both alike; a line
# gives the medians of the rounds and the ratio of the program's processor time to ffmpeg's with
# its verdict (by the program's own figure: the preview at most 2x ffmpeg's chain on YUV, a
# movie at most half of ffmpeg's chain with MJPEG into AVI). Runs taken one after the other
# drifted with the load by more than the differences measured.
#
#   bench/live_path.sh [--runs N] [--seconds S] [--movie-runs N] [--movie-seconds S] [--cores LIST]
#                      [--program PATH] [--only preview|movie|ffmpeg] [--side-by-side]
#                      [--ffmpeg-cores LIST]
set -euo pipefail

runs=5
seconds=20
movie_runs=3
movie_seconds=60
cores=4-7
warmup=4
only=""
side=0
ffmpeg_cores=0-3
root=$(cd "$(dirname "$0")/.." && pwd)
program=$root/build/release/app/korcam
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --movie-runs) movie_runs=$2; shift 2 ;;
    --movie-seconds) movie_seconds=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --side-by-side) side=1; shift ;;
    --ffmpeg-cores) ffmpeg_cores=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no program at $program (make build)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg not found" >&2; exit 1; }
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)
[ -f "$font" ] || font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

size=1280x720
rate=30
ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/korcam-livepath-XXXXXX)
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$cores")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The processor ticks of the synthetic camera's own thread in process PID (0 when it has none).
camera_ticks() {
  local task total=0
  for task in /proc/"$1"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = korcam-camera ] || continue
    total=$((total + $(awk '{ print $14 + $15 }' "$task/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}
count_lines() { grep -c "$2" "$1" 2>/dev/null || true; }

settings() {  # folder, extra lines
  cat >"$1/korcam.ini" <<EOF
[Options]
Select driver=Synthetic Camera 1.0
Error history=True
Preview Rate=$rate
Video Window Size=${size/x/ x }
Enable text/text stamp=True
Enable time/time stamp=True
Enable Image Effects=True
Image Effects Horizontally Flipped=True
Image Effects Contrast=True
$2
EOF
}

start_program() {  # folder, camera code, extra environment...
  local folder=$1 code=$2
  shift 2
  env KORCAM_BACKEND=headless KORCAM_HOME="$folder/" KORCAM_SYNTHETIC_SIZE=$size KORCAM_SYNTHETIC_FORMAT="$code" \
    KORCAM_TRACE=frames SDL_AUDIODRIVER=dummy "$@" "${pin[@]}" "$program" >/dev/null 2>"$folder/trace.txt" &
  echo $!
}

stop_program() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# The work ffmpeg is compared with: its test source, the two text stamps, the flip and the contrast.
ffmpeg_chain() {  # pixel format
  local chain="format=$1,drawtext=fontfile=$font:text='Korvane Software':x=30:y=5:fontsize=11:fontcolor=aqua"
  chain+=",drawtext=fontfile=$font:text='%{localtime\\:%m/%d %H\\\\\\:%M\\\\\\:%S}':x=190:y=5:fontsize=11:fontcolor=aqua"
  chain+=",hflip,eq=contrast=1.3"
  printf '%s' "$chain"
}

# Side by side: ffmpeg's chain paced to real time on its own cores for S seconds, its progress
# (the frames done) in FILE. Prints its process id.
ffmpeg_beside() {  # seconds, progress file, output arguments...
  local length=$1 progress=$2
  shift 2
  taskset -c "$ffmpeg_cores" ffmpeg -hide_banner -nostdin -loglevel error -re -f lavfi \
    -i "testsrc2=s=$size:r=$rate" -t "$length" -vf "$(ffmpeg_chain yuv420p)" -stats_period 0.1 \
    -progress "$progress" "$@" >/dev/null 2>&1 &
  echo $!
}
ffmpeg_done() { sed -n 's/^frame=//p' "$1" 2>/dev/null | tail -1 | awk '{ print $1 + 0 }'; }
# ffmpeg's "frames/s ms-per-frame" between two samples: "ticks frames seconds" each.
ffmpeg_window() {  # first sample, second sample
  awk -v a="$1" -v b="$2" -v t="$ticks_per_second" 'BEGIN {
    split(a, p, " "); split(b, q, " "); n = q[2] - p[2]; s = q[3] - p[3]
    if (n > 0 && s > 0) printf "%.2f %.2f", n / s, 1000 * (q[1] - p[1]) / t / n; else print "0 0" }'
}
ffmpeg_sample() { echo "$(cpu_ticks "$1") $(ffmpeg_done "$2") $(date +%s.%N)"; }

# One preview run: "frames/s ms-per-frame own-ms-per-frame" (own: without the camera's thread),
# and side by side "ffmpeg-frames/s ffmpeg-ms-per-frame".
preview_run() {  # camera code
  local folder=$work/preview-$1-$RANDOM
  mkdir -p "$folder"
  settings "$folder" ""
  local pid beside=""
  pid=$(start_program "$folder" "$1")
  [ $side = 0 ] || beside=$(ffmpeg_beside $((warmup + seconds + 5)) "$folder/ffmpeg.txt" -f null -)
  sleep "$warmup"
  local cpu0 camera0 lines0 cpu1 camera1 lines1 sample0="" sample1=""
  cpu0=$(cpu_ticks "$pid")
  camera0=$(camera_ticks "$pid")
  lines0=$(count_lines "$folder/trace.txt" '^\[frames\] grab')
  [ -z "$beside" ] || sample0=$(ffmpeg_sample "$beside" "$folder/ffmpeg.txt")
  sleep "$seconds"
  cpu1=$(cpu_ticks "$pid")
  camera1=$(camera_ticks "$pid")
  lines1=$(count_lines "$folder/trace.txt" '^\[frames\] grab')
  [ -z "$beside" ] || sample1=$(ffmpeg_sample "$beside" "$folder/ffmpeg.txt")
  stop_program "$pid"
  [ -z "$beside" ] || stop_program "$beside"
  # The rate from the ticks of the frames inside the measured window.
  local fps
  fps=$(grep '^\[frames\] grab' "$folder/trace.txt" | awk -v a="$lines0" -v b="$lines1" \
    'NR > a && NR <= b { if (!first) first = $3; last = $3; n++ } END { if (n > 1) printf "%.2f", (n - 1) * 1000 / (last - first); else print 0 }')
  local frames=$((lines1 - lines0))
  local ms own
  ms=$(awk -v c=$((cpu1 - cpu0)) -v t="$ticks_per_second" -v n="$frames" 'BEGIN { if (n > 0) printf "%.2f", 1000 * c / t / n; else print 0 }')
  own=$(awk -v c=$((cpu1 - cpu0 - camera1 + camera0)) -v t="$ticks_per_second" -v n="$frames" 'BEGIN { if (n > 0) printf "%.2f", 1000 * c / t / n; else print 0 }')
  if [ -n "$beside" ]; then echo "$fps $ms $own $(ffmpeg_window "$sample0" "$sample1")"; else echo "$fps $ms $own"; fi
}

# One movie run: "frames-in-file dropped-in-trace dropped-in-log ms-per-frame own-ms-per-frame"
# (own: without the camera's thread, as for the preview).
movie_run() {  # camera code
  local folder=$work/movie-$1-$RANDOM
  mkdir -p "$folder/movies"
  settings "$folder" "Enable motion detection=True
Motion detection Capture video=True
Motion detection Capture video (sec)=$movie_seconds
Motion detection Target folder=$folder/movies
Frame Rate=$rate
Starting Delay=0"
  local pid beside="" sample0="" sample1=""
  pid=$(start_program "$folder" "$1" KORCAM_SYNTHETIC_MOTION=$((warmup * rate)),6)
  [ $side = 0 ] || beside=$(ffmpeg_beside $((warmup + movie_seconds + 40)) "$folder/ffmpeg.txt" \
    -c:v mjpeg -q:v 3 -f avi -y "$folder/ffmpeg.avi")
  local movie=$folder/movies/video01.avi
  local waited=0
  until grep -q '^\[frames\] stream' "$folder/trace.txt" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 600 ] || { stop_program "$pid"; [ -z "$beside" ] || stop_program "$beside"; if [ -n "$beside" ]; then echo "- - - - - -"; else echo "- - - - -"; fi; return; }
  done
  local cpu0 cpu1 camera0 camera1
  cpu0=$(cpu_ticks "$pid")
  camera0=$(camera_ticks "$pid")
  [ -z "$beside" ] || sample0=$(ffmpeg_sample "$beside" "$folder/ffmpeg.txt")
  waited=0
  until [ -f "$movie" ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt $(((movie_seconds + 30) * 10)) ] || break
  done
  cpu1=$(cpu_ticks "$pid")
  camera1=$(camera_ticks "$pid")
  [ -z "$beside" ] || sample1=$(ffmpeg_sample "$beside" "$folder/ffmpeg.txt")
  # What the trace says up to here is this movie's; the closing program may start another.
  cp "$folder/trace.txt" "$folder/measured-trace.txt"
  # A link keeps this movie: the next one, which the closing program completes, takes its name.
  local kept=$folder/measured.avi
  ln "$movie" "$kept" 2>/dev/null || true
  stop_program "$pid"
  [ -z "$beside" ] || stop_program "$beside"
  local frames=0
  [ -f "$kept" ] && frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of default=noprint_wrappers=1:nokey=1 "$kept" 2>/dev/null || echo 0)
  local streamed dropped logged
  streamed=$(count_lines "$folder/measured-trace.txt" '^\[frames\] stream')
  dropped=$(grep '^\[frames\] dropped' "$folder/measured-trace.txt" | awk '{ n += $3 } END { print n + 0 }')
  logged=$(count_lines "$folder/korcam.log" 'dropped')
  local ms own
  ms=$(awk -v c=$((cpu1 - cpu0)) -v t="$ticks_per_second" -v n="$streamed" 'BEGIN { if (n > 0) printf "%.2f", 1000 * c / t / n; else print 0 }')
  own=$(awk -v c=$((cpu1 - cpu0 - camera1 + camera0)) -v t="$ticks_per_second" -v n="$streamed" 'BEGIN { if (n > 0) printf "%.2f", 1000 * c / t / n; else print 0 }')
  if [ -n "$beside" ]; then
    echo "$frames $dropped $logged $ms $own $(ffmpeg_window "$sample0" "$sample1" | awk '{ print $2 }')"
  else
    echo "$frames $dropped $logged $ms $own"
  fi
}

# ffmpeg's processor time per frame for a chain over N frames, unpaced.
ffmpeg_cpu() {  # pixel format, output arguments...
  local format=$1
  shift
  local frames=$((seconds * rate))
  local chain
  chain=$(ffmpeg_chain "$format")
  local times
  times=$( { /usr/bin/time -f '%U %S' "${pin[@]}" ffmpeg -hide_banner -nostdin -loglevel error \
    -f lavfi -i "testsrc2=s=$size:r=$rate" -frames:v "$frames" -vf "$chain" "$@" 2>&1 >/dev/null; } | tail -1)
  awk -v t="$times" -v n="$frames" 'BEGIN { split(t, p, " "); printf "%.2f", 1000 * (p[1] + p[2]) / n }'
}

# The rate ffmpeg holds for the YUV chain paced to real time.
ffmpeg_rate() {
  local chain="drawtext=fontfile=$font:text='Korvane Software':x=30:y=5:fontsize=11:fontcolor=aqua,hflip,eq=contrast=1.3"
  local start end frames
  start=$(date +%s.%N)
  frames=$("${pin[@]}" ffmpeg -hide_banner -nostdin -loglevel error -re -f lavfi -i "testsrc2=s=$size:r=$rate" \
    -t "$seconds" -vf "$chain" -f null - -progress pipe:1 2>/dev/null | sed -n 's/^frame=//p' | tail -1)
  end=$(date +%s.%N)
  awk -v n="$frames" -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", n / (b - a) }'
}

printf 'Live path at %s, %d frames a second asked; cores %s; %s\n' "$size" "$rate" "$cores" "$(uptime | sed 's/.*load/load/')"
printf 'medians of %d runs of %d s (preview, ffmpeg) and %d runs of %d s movies\n\n' "$runs" "$seconds" "$movie_runs" "$movie_seconds"

# The median of one field of the results, and of the ratio of two fields (each run's own).
field_median() { printf '%s\n' "${results[@]}" | awk -v f="$1" '{ print $f }' | median; }
ratio_median() {
  printf '%s\n' "${results[@]}" | awk -v a="$1" -v b="$2" '$b > 0 { printf "%.2f\n", $a / $b }' | median
}
verdict() {  # ratio, limit
  awk -v r="$1" -v l="$2" 'BEGIN { if (r == "-") print "-"; else if (r <= l) print "met"; else print "not met" }'
}

if [ $side = 1 ]; then
  printf 'side by side: the program on cores %s, ffmpeg paced to %d frames a second on cores %s\n\n' "$cores" "$rate" "$ffmpeg_cores"
fi

if [ -z "$only" ] || [ "$only" = preview ]; then
  # "ms CPU/frame": the whole process; "own ms": without the camera's thread (see the top).
  if [ $side = 1 ]; then
    printf '%-26s %9s %13s %8s %9s %10s %8s  %s\n' "preview" "frames/s" "ms CPU/frame" "own ms" "ffmpeg/s" "ffmpeg ms" \
      "ratio" "(own, at most 2x)"
  else
    printf '%-40s %10s %10s %14s %8s\n' "preview" "frames/s" "of asked" "ms CPU/frame" "own ms"
  fi
  for camera in RGB24 YUY2 MJPG; do
    results=()
    for ((run = 0; run < runs; run++)); do results+=("$(preview_run "$camera")"); done
    fps=$(field_median 1)
    ms=$(field_median 2)
    own=$(field_median 3)
    if [ $side = 1 ]; then
      ratio=$(ratio_median 3 5)
      printf '%-26s %9s %13s %8s %9s %10s %7sx  %s\n' "program, $camera camera" "$fps" "$ms" "$own" "$(field_median 4)" \
        "$(field_median 5)" "$ratio" "$(verdict "$ratio" 2)"
      printf '    every run (frames/s, ms, own ms, ffmpeg frames/s, ffmpeg ms):'
      printf ' [%s]' "${results[@]}"
      printf '\n'
    else
      printf '%-40s %10s %9s%% %14s %8s\n' "program, $camera camera" "$fps" "$(awk -v f="$fps" -v r=$rate 'BEGIN { printf "%.1f", 100 * f / r }')" "$ms" "$own"
    fi
  done
fi

if { [ -z "$only" ] && [ $side = 0 ]; } || [ "$only" = ffmpeg ]; then
  yuv=() rgb=() mjpeg=() paced=()
  for ((run = 0; run < runs; run++)); do
    yuv+=("$(ffmpeg_cpu yuv420p -f null -)")
    rgb+=("$(ffmpeg_cpu bgr24 -f null -)")
    mjpeg+=("$(ffmpeg_cpu yuv420p -c:v mjpeg -q:v 3 -f avi -y "$work/ffmpeg.avi")")
  done
  paced+=("$(ffmpeg_rate)")
  printf '%-40s %10s %10s %14s\n' "ffmpeg, chain on YUV" "$(printf '%s\n' "${paced[@]}" | median)" "" "$(printf '%s\n' "${yuv[@]}" | median)"
  printf '%-40s %10s %10s %14s\n' "ffmpeg, chain on 24-bit" "" "" "$(printf '%s\n' "${rgb[@]}" | median)"
  printf '%-40s %10s %10s %14s\n' "ffmpeg, chain on YUV and MJPEG into AVI" "" "" "$(printf '%s\n' "${mjpeg[@]}" | median)"
fi

if [ -z "$only" ] || [ "$only" = movie ]; then
  if [ $side = 1 ]; then
    printf '\n%-34s %8s %8s %7s %13s %8s %10s %8s  %s\n' "movie of ${movie_seconds} s" "in file" "dropped" "logged" \
      "ms CPU/frame" "own ms" "ffmpeg ms" "ratio" "(own, at most 0.5x)"
  else
    printf '\n%-40s %10s %10s %10s %14s %8s\n' "movie of ${movie_seconds} s" "in file" "dropped" "logged" "ms CPU/frame" \
      "own ms"
  fi
  for camera in RGB24 MJPG; do
    results=()
    for ((run = 0; run < movie_runs; run++)); do results+=("$(movie_run "$camera")"); done
    line=""
    for field in 1 2 3 4 5; do line+=" $(field_median $field)"; done
    read -r frames dropped logged ms own <<<"$line"
    if [ $side = 1 ]; then
      ratio=$(ratio_median 5 6)
      printf '%-34s %8s %8s %7s %13s %8s %10s %7sx  %s\n' "program, $camera camera (of $((movie_seconds * rate)))" \
        "$frames" "$dropped" "$logged" "$ms" "$own" "$(field_median 6)" "$ratio" "$(verdict "$ratio" 0.5)"
      printf '    every run (in file, dropped, logged, ms, own ms, ffmpeg ms):'
    else
      printf '%-40s %10s %10s %10s %14s %8s\n' "program, $camera camera (of $((movie_seconds * rate)))" "$frames" "$dropped" \
        "$logged" "$ms" "$own"
      printf '    every run (in file, dropped, logged, ms, own ms):'
    fi
    printf ' [%s]' "${results[@]}"
    printf '\n'
  done
fi
