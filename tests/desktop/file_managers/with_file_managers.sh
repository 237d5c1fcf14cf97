#!/bin/sh
# Runs a command with stand-ins for all six file managers first on the PATH
# ("every"), or with a PATH that reaches none of them ("none"): the folder
# menu's tests must give the same results either way, whatever the machine
# has installed.
#   with_file_managers.sh every|none command [arguments...]
set -eu
mode=$1
shift
bin=$(mktemp -d "${TMPDIR:-/tmp}/file-managers-XXXXXX")
trap 'rm -rf "$bin"' EXIT
managers="dolphin nautilus caja nemo thunar pcmanfm-qt"
case $mode in
  every)
    for manager in $managers; do
      printf '#!/bin/sh\n' > "$bin/$manager"
      chmod 755 "$bin/$manager"
    done
    PATH=$bin:$PATH
    ;;
  none)
    # Every program of the PATH but the file managers, each by a link.
    old_ifs=$IFS
    IFS=:
    for folder in $PATH; do
      IFS=$old_ifs
      [ -d "$folder" ] || continue
      for program in "$folder"/*; do
        name=${program##*/}
        case " $managers " in *" $name "*) continue ;; esac
        [ -e "$bin/$name" ] || [ ! -x "$program" ] || ln -s "$program" "$bin/$name"
      done
    done
    IFS=$old_ifs
    PATH=$bin
    ;;
  *)
    echo "usage: $0 every|none command [arguments...]" >&2
    exit 2
    ;;
esac
export PATH
status=0
"$@" || status=$?
exit $status
