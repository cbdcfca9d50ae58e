#!/bin/sh
# Checks what a binary exports or needs:
#   symbols.sh exports FILE   FILE exports exactly About, GetName and Start
#   symbols.sh program FILE   FILE exports no symbol of our own code
#   symbols.sh needed FILE    every library FILE needs is a system library
#   symbols.sh version FILE DESCRIPTION VERSION
#                             readelf shows FILE's version information
set -eu
mode=$1
file=$2
[ -f "$file" ] || { echo "missing: $file"; exit 1; }
case $mode in
  exports)
    got=$(nm -D --defined-only --format=posix "$file" | cut -d' ' -f1 | sort | tr '\n' ' ')
    if [ "$got" != "About GetName Start " ]; then
      echo "$file exports: $got"
      exit 1
    fi
    ;;
  program)
    own=$(nm -D --defined-only -C "$file" | grep -E ' qm::| (About|GetName|Start)$' || true)
    if [ -n "$own" ]; then
      echo "$file exports:"
      echo "$own"
      exit 1
    fi
    ;;
  needed)
    libs=$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$libs" ] || { echo "$file needs nothing?"; exit 1; }
    for lib in $libs; do
      # The dynamic loader is listed by its path alone.
      path=$(ldd "$file" | awk -v l="$lib" '$1 == l { print $3 } $1 ~ ("/" l "$") { print $1 }')
      case $path in
        /lib/*|/lib64/*|/usr/lib/*) ;;
        *) echo "$file needs $lib from '$path'"; exit 1 ;;
      esac
    done
    ;;
  version)
    notes=$(readelf -n "$file")
    for want in "\"fileDescription\":\"$3\"" "\"fileVersion\":\"$4\""; do
      case $notes in
        *"$want"*) ;;
        *) echo "$file: no $want in its notes:"; echo "$notes"; exit 1 ;;
      esac
    done
    ;;
  *)
    echo "usage: symbols.sh exports|program|needed|version FILE" >&2
    exit 2
    ;;
esac
