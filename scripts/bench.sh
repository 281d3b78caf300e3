#!/usr/bin/env bash
# Throughput benchmark: each format and direction through the engine's
# exported functions (bench/engine_bench, a headless owner, memory swapping
# on) side by side with the field's tools on the same input, in one run.
# Prints a table: MB/s (input megabytes over whole-process wall time, best
# of BENCH_RUNS rounds), peak memory, and the ratio peer time / engine time.
# A round runs every command of both inputs of a size once, engine and peers
# in turn, the random and the text-like input one after the other (which one
# first alternates from round to round), so both sides of a ratio, and the
# rows of the two inputs, meet the same machine. Every command is started
# as it stands, without a shell or env before it (a tool's output goes to
# its file from the run's own redirection). For the
# largest size each format also gets rows with the velmora command as its
# peer: the program as a user starts it (a desktop of its own, velmora.ini
# in the run directory as an earlier run left it, CloseWhenDone=1, low
# interaction level), on the same input and with the engine run's coding
# settings.
#
# Two tables follow: the velmora command's UU and Base64 beside uuencode,
# uudecode and coreutils base64 (the tool's time over the command's, from
# the rows above), and its start-up: a BENCH_SMALL_KB (20) KB file through
# the command and through uuencode, the median of BENCH_SMALL_RUNS (15)
# runs each. The load average is printed at the start and at the end.
#
# A further table sends BENCH_MAIL_MB (default 20) MB of encoded mail to a
# real SMTP server on loopback (aiosmtpd): the daemon's send run (block
# mode, 16384-byte blocks, no delay) beside Python's smtplib, the same
# message to the same server in the same rounds.
#
#   scripts/bench.sh [SIZES_MB...]      (default: 1 16 100)
#   scripts/bench.sh paint              only the display's figures
#   scripts/bench.sh versus [ROUNDS]    only the engine against the velmora
#                                       command, every format and direction
#                                       at 100 MB, ROUNDS (11) rounds
# After the table, on an Xvfb of its own (bench/first_paint): start to first
# paint of the main window, the median of BENCH_PAINT_RUNS starts (5), and
# the processor time of the desktop idle for BENCH_IDLE_SECONDS (60).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${BENCH_RUNS:-3}
paint_only= versus_rounds=
[ "${1:-}" = paint ] && { paint_only=1; shift; }
[ "${1:-}" = versus ] && { versus_rounds=${2:-11}; set -- 100; }
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 16 100)
"$root/scripts/setup.sh" >/dev/null
"$root/scripts/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
bench="$root/build/release/bench/engine_bench"
velmora="$root/build/release/main/velmora"
display_figures() {
  if command -v Xvfb >/dev/null && [ -x "$root/build/release/bench/first_paint" ]; then
    echo
    "$root/build/release/bench/first_paint" "$velmora" "${BENCH_PAINT_RUNS:-5}" "${BENCH_IDLE_SECONDS:-60}"
  else
    echo "first paint: Xvfb or bench/first_paint is missing" >&2
  fi
}
[ -z "$paint_only" ] || { display_figures; exit 0; }
# The engine works with DOS 8.3 names, so every path it sees is one
# (inputs r100.bin and t100.bin, their encoded forms in enc_r and enc_t).
work=$(mktemp -d /tmp/vmb.XXX)
trap 'rm -rf "$work"' EXIT
largest=${sizes[0]}
for mb in "${sizes[@]}"; do [ "$mb" -gt "$largest" ] && largest=$mb; done

# The velmora command runs on a desktop of its own (drive C:, hand-over
# socket) in $work, with the settings file of the run directory $work/run;
# command_environment sets that up in the subshell that starts it, as a
# user's shell holds it.
mkdir -p "$work/vc" "$work/vr" && chmod 700 "$work/vr"
command_environment() {
  unset DISPLAY VelmoraINI
  export VELMORA_ROOT="$work/vc" XDG_RUNTIME_DIR="$work/vr"
}
head -c 1024 /dev/urandom >"$work/tiny.bin"

# velmora_ini CODETYPE DIR: the settings a run needs, into DIR/velmora.ini.
velmora_ini() {
  local dos
  dos="Z:$(printf '%s' "$2" | tr '/' '\\')\\"
  cat >"$2/velmora.ini" <<INI
[Velmora]
CloseWhenDone=1
InteractiveMode=2
AutoOverwrite=1
MemorySwapMode=1
MemorySwapSize=1024
[Encode]
CodeType=$1
Headers=0
SingleFile=1
FileType=2
DirOption=2
Directory=$dos
[Decode]
CodeType=$1
BASE64Method=1
DirOption=2
Directory=$dos
INI
}

# settings_of CODETYPE: the settings file a first run in $work/run leaves
# (the keys the program adds written in), kept as $work/ini.CODETYPE: a
# timed run starts with it, as a user's start finds the file of the last.
settings_of() {
  if [ ! -f "$work/ini.$1" ]; then
    rm -rf "$work/run" && mkdir -p "$work/run"
    velmora_ini "$1" "$work/run"
    ( cd "$work/run" && command_environment && "$velmora" "$work/run/" "$work/tiny.bin" ) >/dev/null 2>&1 || true
    cp "$work/run/velmora.ini" "$work/ini.$1"
  fi
  echo "$work/ini.$1"
}

# run_once [--stdout FILE] CMD...: runs the command in a fresh $work/run
# (holding the settings file $run_settings when set), its standard output
# into FILE there (else into "stdout"); prints "seconds peak_kb".
run_settings=
run_once() {
  local t0 t1 kb out=stdout
  if [ "$1" = --stdout ]; then out=$2; shift 2; fi
  rm -rf "$work/run" && mkdir -p "$work/run"
  [ -z "$run_settings" ] || cp "$run_settings" "$work/run/velmora.ini"
  # Every run starts with no dirty pages of earlier runs left to write back,
  # so no run pays for another's writes.
  sync
  t0=$(date +%s.%N)
  ( cd "$work/run" && { [ "$1" != "$velmora" ] || command_environment; } &&
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" >"$work/run/$out" 2>"$work/run/stderr" ) || return 1
  t1=$(date +%s.%N)
  kb=$(tail -1 "$work/time.txt")
  echo "$(echo "$t1 - $t0" | bc -l) $kb"
}

# The rows of the current input, in order, with the best time and the
# highest peak of each side over the rounds; a side that failed once is n/a.
declare -a row_keys=()
declare -A row_seen=() best_time=() best_peak=()

# keep KEY "seconds peak_kb"|n/a: folds one round's result into KEY.
keep() {
  local key=$1 t kb
  [ "${best_time[$key]:-}" = "n/a" ] && return
  if [ "$2" = "n/a" ]; then best_time[$key]=n/a; return; fi
  read -r t kb <<<"$2"
  if [ -z "${best_time[$key]:-}" ] || [ "$(echo "$t < ${best_time[$key]}" | bc -l)" = 1 ]; then best_time[$key]=$t; fi
  [ "$kb" -gt "${best_peak[$key]:-0}" ] && best_peak[$key]=$kb
  return 0
}
result_of() { # KEY: "seconds peak_kb" or n/a
  if [ -z "${best_time[$1]:-}" ] || [ "${best_time[$1]}" = "n/a" ]; then echo n/a; else echo "${best_time[$1]} ${best_peak[$1]}"; fi
}

# row format direction kind size_mb engine_result peer_name peer_result:
# one round of a table row.
row() {
  local key="$1|$2|$3|$4|$6"
  if [ -z "${row_seen[$key]:-}" ]; then row_seen[$key]=1; row_keys+=("$key"); fi
  keep "$key|engine" "$5"
  [ -n "$6" ] && keep "$key|peer" "$7"
  return 0
}

# The velmora command's and the field's tools' best results of UU and
# Base64, for the table of the command beside the tools.
declare -a versus_keys=()
declare -A versus_command=() versus_tool=() versus_tool_name=()

# Prints the rows kept since the last call and forgets them.
print_rows() {
  local key fmt dir kind mb peer
  for key in "${row_keys[@]}"; do
    IFS='|' read -r fmt dir kind mb peer <<<"$key"
    print_row "$fmt" "$dir" "$kind" "$mb" "$(result_of "$key|engine")" "$peer" "$(result_of "$key|peer")"
    case "$fmt|$peer" in
      "UU|velmora command" | "Base64|velmora command")
        versus_keys+=("$fmt|$dir|$kind|$mb")
        versus_command[$fmt|$dir|$kind|$mb]=$(result_of "$key|peer") ;;
      "UU|uuencode" | "UU|uudecode" | "Base64|base64" | "Base64|base64 -d")
        versus_tool[$fmt|$dir|$kind|$mb]=$(result_of "$key|peer")
        versus_tool_name[$fmt|$dir|$kind|$mb]=$peer ;;
    esac
  done
  row_keys=()
  row_seen=()
  best_time=()
  best_peak=()
}

print_row() { # format direction kind size_mb engine_result peer_name peer_result
  local fmt=$1 dir=$2 kind=$3 mb=$4 eng=$5 peer=$6 pres=$7
  local et ek pt pk
  read -r et ek <<<"$eng"
  if [ "$et" = "n/a" ]; then
    printf '| %s | %s | %s | %s | n/a | n/a | %s | | | |\n' "$fmt" "$dir" "$kind" "$mb" "$peer"
    return
  fi
  if [ "$pres" = "n/a" ] || [ -z "$peer" ]; then
    printf '| %s | %s | %s | %s | %.0f | %.1f | %s | | | |\n' "$fmt" "$dir" "$kind" "$mb" "$(echo "$mb / $et" | bc -l)" "$(echo "$ek / 1024" | bc -l)" "${peer:--}"
    return
  fi
  read -r pt pk <<<"$pres"
  printf '| %s | %s | %s | %s | %.0f | %.1f | %s | %.0f | %.1f | %.2f |\n' "$fmt" "$dir" "$kind" "$mb" \
    "$(echo "$mb / $et" | bc -l)" "$(echo "$ek / 1024" | bc -l)" "$peer" \
    "$(echo "$mb / $pt" | bc -l)" "$(echo "$pk / 1024" | bc -l)" "$(echo "$pt / $et" | bc -l)"
}

try() { run_once "$@" 2>/dev/null || echo "n/a"; }

# A decode counts only when its run wrote the original bytes back.
decoded_ok() {
  local f
  for f in $(find "$work/run" -type f ! -name velmora.ini ! -name stdout ! -name stderr 2>/dev/null); do
    cmp -s "$f" "$1" && return 0
  done
  return 1
}
try_decode() { # original CMD...
  local original=$1 result; shift
  result=$(try "$@")
  if [ "$result" != "n/a" ] && decoded_ok "$original"; then echo "$result"; else echo "n/a"; fi
}
# An encode through velmora counts only when it wrote an encoded file.
encoded_ok() {
  [ -n "$(find "$work/run" -type f ! -name velmora.ini ! -name stdout ! -name stderr ! -name '*.rpt' 2>/dev/null)" ]
}

# vrow format direction kind size_mb engine_result codetype input [original]:
# the velmora command's row, for the largest size only. With an original
# the decoded bytes are checked against it.
vrow() {
  local fmt=$1 dir=$2 kind=$3 mb=$4 eng=$5 t=$6 input=$7 original=${8:-} result
  [ "$mb" = "$largest" ] && [ -x "$velmora" ] || return 0
  run_settings=$(settings_of "$t")
  if [ -z "$input" ]; then result=n/a
  elif [ "$dir" = encode ]; then
    result=$(try "$velmora" "$work/run/" "$input")
    [ "$result" != "n/a" ] && encoded_ok || result=n/a
  elif [ -n "$original" ]; then result=$(try_decode "$original" "$velmora" "$work/run/" "$input")
  else result=$(try "$velmora" "$work/run/" "$input")
  fi
  run_settings=
  row "$fmt" "$dir" "$kind" "$mb" "$eng" "velmora command" "$result"
}

# The engine against the command alone: per format, direction and input,
# the two in turn (which first alternates from round to round), the median
# of each side's wall times and of the rounds' time ratios, and in how many
# rounds the command took longer. Pairs taken seconds apart meet the same
# machine, which a best of a few rounds does not promise on a shared one.
if [ -n "$versus_rounds" ]; then
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| format | direction | input | MB | engine ms | command ms | command time / engine time | rounds the command took longer |"
  echo "|---|---|---|---|---|---|---|---|"
  names=(UU XX "" Base64 BinHex btoa BOO)
  for kind in random text; do
    in="$work/${kind:0:1}100.bin"
    "$bench" make "$kind" $((100 * 1048576)) "$in"
    for t in 0 1 3 4 5 6; do "$bench" encode "$t" "$in" "$work/enc_${kind:0:1}/$t" >/dev/null 2>&1 || true; done
    for t in 0 1 3 4 5 6; do
      for dir in encode decode; do
        src=$in
        [ $dir = encode ] || src=$(ls "$work/enc_${kind:0:1}/$t"/* 2>/dev/null | grep -v velmora.ini | head -1 || true)
        declare -a te=() tc=() ratios=()
        longer=0 failed=
        for round in $(seq "$versus_rounds"); do
          for side in $([ $((round % 2)) = 1 ] && echo engine command || echo command engine); do
            if [ $side = engine ]; then r=$(try "$bench" "$dir" "$t" "$src" out)
            else run_settings=$(settings_of "$t"); r=$(try "$velmora" "$work/run/" "$src"); run_settings=; fi
            [ "$r" != n/a ] || { failed=1; break 2; }
            if [ $side = engine ]; then e=${r% *}; else c=${r% *}; fi
          done
          te+=("$e"); tc+=("$c"); ratios+=("$(echo "$c / $e" | bc -l)")
          [ "$(echo "$c > $e" | bc -l)" = 1 ] && longer=$((longer + 1))
        done
        if [ -n "$failed" ]; then
          printf '| %s | %s | %s | 100 | n/a | n/a | | |\n' "${names[$t]}" "$dir" "$kind"
          continue
        fi
        printf '| %s | %s | %s | 100 | %.1f | %.1f | %.2f | %s of %s |\n' "${names[$t]}" "$dir" "$kind" \
          "$(echo "$(median "${te[@]}") * 1000" | bc -l)" "$(echo "$(median "${tc[@]}") * 1000" | bc -l)" \
          "$(median "${ratios[@]}")" "$longer" "$versus_rounds"
      done
    done
    rm -rf "$work/enc_${kind:0:1}" "$in"
  done
  echo
  echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| format | direction | input | MB | engine MB/s | engine peak MB | peer | peer MB/s | peer peak MB | peer time / engine time |"
echo "|---|---|---|---|---|---|---|---|---|---|"
# input_round KIND MB: one round of every row of that input.
input_round() {
  local kind=$1 mb=$2
  local in="$work/${kind:0:1}$mb.bin" enc="$work/enc_${kind:0:1}" peer_uue="$work/peer_${kind:0:1}.uue" peer_b64="$work/peer_${kind:0:1}.b64"
  e=$(try "$bench" encode 0 "$in" out)
  row UU encode "$kind" "$mb" "$e" "uuencode" "$(try --stdout out.uue uuencode "$in" data.bin)"
  row UU encode "$kind" "$mb" "$e" "uuenview" "$(try --stdout out.uue uuenview -u "$in")"
  vrow UU encode "$kind" "$mb" "$e" 0 "$in"
  uue=$(ls "$enc/0"/*.uue 2>/dev/null | head -1 || true)
  e=$([ -n "$uue" ] && try_decode "$in" "$bench" decode 0 "$uue" out || echo n/a)
  row UU decode "$kind" "$mb" "$e" "uudecode" "$(try_decode "$in" uudecode -o out.bin "$peer_uue")"
  row UU decode "$kind" "$mb" "$e" "uudeview" "$(try_decode "$in" uudeview -i -o -q -p . "$peer_uue")"
  vrow UU decode "$kind" "$mb" "$e" 0 "$uue" "$in"

  e=$(try "$bench" encode 1 "$in" out)
  row XX encode "$kind" "$mb" "$e" "uuenview -x" "$(try --stdout out.xxe uuenview -x "$in")"
  vrow XX encode "$kind" "$mb" "$e" 1 "$in"
  xxe=$(ls "$enc/1"/* 2>/dev/null | grep -v velmora.ini | head -1 || true)
  e=$([ -n "$xxe" ] && try_decode "$in" "$bench" decode 1 "$xxe" out || echo n/a)
  row XX decode "$kind" "$mb" "$e" "" "n/a"
  vrow XX decode "$kind" "$mb" "$e" 1 "$xxe" "$in"

  e=$(try "$bench" encode 3 "$in" out)
  row Base64 encode "$kind" "$mb" "$e" "base64" "$(try --stdout out.b64 base64 -w 76 "$in")"
  row Base64 encode "$kind" "$mb" "$e" "mpack" "$(try mpack -s bench -o out.mime "$in")"
  vrow Base64 encode "$kind" "$mb" "$e" 3 "$in"
  e=$(try_decode "$in" "$bench" decode 3 "$peer_b64" out)
  row Base64 decode "$kind" "$mb" "$e" "base64 -d" "$(try_decode "$in" --stdout out.bin base64 -d "$peer_b64")"
  vrow Base64 decode "$kind" "$mb" "$e" 3 "$peer_b64" "$in"

  e=$(try "$bench" encode 4 "$in" out)
  row BinHex encode "$kind" "$mb" "$e" "binhex" "$(try --stdout out.hqx binhex -d "$in")"
  vrow BinHex encode "$kind" "$mb" "$e" 4 "$in"
  hqx=$(ls "$enc/4"/* 2>/dev/null | grep -v velmora.ini | head -1 || true)
  e=$([ -n "$hqx" ] && try_decode "$in" "$bench" decode 4 "$hqx" out || echo n/a)
  row BinHex decode "$kind" "$mb" "$e" "hexbin" "$([ -n "$hqx" ] && try_decode "$in" hexbin -d "$hqx" || echo n/a)"
  vrow BinHex decode "$kind" "$mb" "$e" 4 "$hqx" "$in"

  for t in 5 6; do
    name=$([ $t = 5 ] && echo btoa || echo BOO)
    e=$(try "$bench" encode $t "$in" out)
    row "$name" encode "$kind" "$mb" "$e" "" "n/a"
    vrow "$name" encode "$kind" "$mb" "$e" $t "$in"
    f=$(ls "$enc/$t"/* 2>/dev/null | grep -v velmora.ini | head -1 || true)
    e=$([ -n "$f" ] && try "$bench" decode $t "$f" out || echo n/a) # BOO may add up to three zero bytes
    row "$name" decode "$kind" "$mb" "$e" "" "n/a"
    vrow "$name" decode "$kind" "$mb" "$e" $t "$f" "$([ $t = 5 ] && echo "$in")"
  done
}

for mb in "${sizes[@]}"; do
  for kind in random text; do
    in="$work/${kind:0:1}$mb.bin"
    "$bench" make "$kind" $((mb * 1048576)) "$in"
    # Encoded forms made once, by the engine and by the peers, as decode input.
    mkdir -p "$work/enc_${kind:0:1}"
    for t in 0 1 3 4 5 6; do "$bench" encode "$t" "$in" "$work/enc_${kind:0:1}/$t" >/dev/null 2>&1 || true; done
    uuencode "$in" data.bin >"$work/peer_${kind:0:1}.uue"
    base64 -w 76 "$in" >"$work/peer_${kind:0:1}.b64"
  done
  # The rows print in the order of the first round: random, then text.
  for round in $(seq "$rounds"); do
    if [ $((round % 2)) = 1 ]; then order=(random text); else order=(text random); fi
    for kind in "${order[@]}"; do input_round "$kind" "$mb"; done
  done
  print_rows
  rm -rf "$work"/enc_? "$work"/peer_?.* "$work"/[rt]"$mb".bin
done

# The velmora command beside the field's tools on the same input, from the
# rows above: the tool's time over the command's.
if [ ${#versus_keys[@]} -gt 0 ]; then
  echo
  echo "| format | direction | input | MB | velmora command MB/s | tool | tool MB/s | tool time / command time |"
  echo "|---|---|---|---|---|---|---|---|"
  for key in "${versus_keys[@]}"; do
    IFS='|' read -r fmt dir kind mb <<<"$key"
    read -r ct _ <<<"${versus_command[$key]}"
    read -r tt _ <<<"${versus_tool[$key]:-n/a}"
    if [ "$ct" = n/a ] || [ "$tt" = n/a ]; then
      printf '| %s | %s | %s | %s | n/a | %s | n/a | |\n' "$fmt" "$dir" "$kind" "$mb" "${versus_tool_name[$key]:-}"
    else
      printf '| %s | %s | %s | %s | %.0f | %s | %.0f | %.2f |\n' "$fmt" "$dir" "$kind" "$mb" "$(echo "$mb / $ct" | bc -l)" \
        "${versus_tool_name[$key]}" "$(echo "$mb / $tt" | bc -l)" "$(echo "$tt / $ct" | bc -l)"
    fi
  done
fi

# Start-up: a small file through the velmora command and through
# uuencode, BENCH_SMALL_RUNS (15) runs each taken in turn, the median wall
# time of each. The command finds the settings file an earlier run left
# (a first run writes it), as a user's start does.
small_kb=${BENCH_SMALL_KB:-20}
if [ -x "$velmora" ]; then
  small="$work/run"
  head -c $((small_kb * 1024)) /dev/urandom >"$work/small.bin"
  settings=$(settings_of 0)
  rm -rf "$small" && mkdir -p "$small" && cp "$settings" "$small/velmora.ini"
  # wall [--stdout FILE] CMD...: the command's wall time in seconds, run in
  # $small (its standard output into FILE there).
  wall() {
    local t0 t1 out=/dev/null
    if [ "$1" = --stdout ]; then out=$2; shift 2; fi
    t0=$(date +%s.%N)
    ( cd "$small" && { [ "$1" != "$velmora" ] || command_environment; } && "$@" >"$out" 2>/dev/null ) || return 1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
  }
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  declare -a small_command=() small_tool=()
  for _ in $(seq "${BENCH_SMALL_RUNS:-15}"); do
    rm -f "$small"/*.uue "$small"/*.rpt
    sync
    small_command+=("$(wall "$velmora" "$small/" "$work/small.bin" || echo n/a)")
    rm -f "$small"/*.uue
    sync
    small_tool+=("$(wall --stdout out.uue uuencode "$work/small.bin" small.bin || echo n/a)")
  done
  echo
  echo "| start-up, UU encode | KB | velmora command ms | uuencode ms | command time / uuencode time |"
  echo "|---|---|---|---|---|"
  if printf '%s\n' "${small_command[@]}" "${small_tool[@]}" | grep -q n/a; then
    printf '| median of %s runs | %s | n/a | n/a | |\n' "${BENCH_SMALL_RUNS:-15}" "$small_kb"
  else
    mc=$(median "${small_command[@]}")
    mt=$(median "${small_tool[@]}")
    printf '| median of %s runs | %s | %.1f | %.1f | %.2f |\n' "${BENCH_SMALL_RUNS:-15}" "$small_kb" \
      "$(echo "$mc * 1000" | bc -l)" "$(echo "$mt * 1000" | bc -l)" "$(echo "$mc / $mt" | bc -l)"
  fi
fi

# Mail: the daemon's send run and smtplib, best of BENCH_RUNS rounds each.
mail_mb=${BENCH_MAIL_MB:-20}
mail_bench="$root/build/release/bench/mail_bench"
if [ "$mail_mb" -gt 0 ] && [ -x "$mail_bench" ] && /usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null; then
  mkdir -p "$work/sink"
  /usr/bin/python3 "$root/tests/support/peers/smtp_sink.py" "$work/sink" 127.0.0.1 2>/dev/null &
  sink=$!
  for _ in $(seq 100); do [ -f "$work/sink/port" ] && break; sleep 0.1; done
  port=$(cat "$work/sink/port")
  # UUencode makes 63 bytes (with CR LF) of every 45.
  head -c $((mail_mb * 1048576 * 45 / 63)) /dev/urandom >"$work/mail.bin"
  { printf 'From: bench@example.org\r\nTo: bench@example.org\r\nSubject: bench\r\n\r\n'
    uuencode "$work/mail.bin" mail.bin | sed 's/$/\r/'; } >"$work/mail.eml"
  best_d="" best_p=""
  for _ in $(seq "$rounds"); do
    d=$("$mail_bench" "$port" "$work/mail.eml" || echo "")
    p=$(/usr/bin/python3 "$root/bench/smtplib_send.py" "$port" "$work/mail.eml" || echo "")
    rm -f "$work/sink"/[0-9]*
    if [ -n "$d" ] && { [ -z "$best_d" ] || [ "$(echo "$d < $best_d" | bc -l)" = 1 ]; }; then best_d=$d; fi
    if [ -n "$p" ] && { [ -z "$best_p" ] || [ "$(echo "$p < $best_p" | bc -l)" = 1 ]; }; then best_p=$p; fi
  done
  kill "$sink" 2>/dev/null || true
  wait "$sink" 2>/dev/null || true
  echo
  echo "| mail | MB | daemon MB/s | peer | peer MB/s | peer time / daemon time |"
  echo "|---|---|---|---|---|---|"
  if [ -n "$best_d" ] && [ -n "$best_p" ]; then
    printf '| SMTP send, block mode 16384 | %s | %.0f | smtplib | %.0f | %.2f |\n' "$mail_mb" "$(echo "$mail_mb / $best_d" | bc -l)" \
      "$(echo "$mail_mb / $best_p" | bc -l)" "$(echo "$best_p / $best_d" | bc -l)"
  else
    printf '| SMTP send, block mode 16384 | %s | n/a | smtplib | n/a | |\n' "$mail_mb"
  fi
fi
display_figures
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
