# Sourced by the scripts that start Wine: wine_environment PREFIX exports
# what every start in a test prefix needs. No Mono or Gecko (a console
# program needs neither, and there is nothing to download them from); no menu
# builder, which would write menus and desktop entries into the home; Wine's
# own Unix temporary folder (Debian's wine makes one per server) inside the
# prefix, not in /tmp. The tests set the same (tests/e2e/program_runner.cc).
# A home of the prefix's own too: Wine links the user's Documents, Music, ...
# to the home's folders when it makes the prefix, and those links would lead
# a check of the clone into the real home. wine_folders makes the folders.
wine_environment() {
  export WINEPREFIX="$1" WINEDEBUG=-all LC_ALL=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export TMPDIR="$1/unix-tmp"
  export HOME="$1/home" XDG_CONFIG_HOME="$1/home/.config" XDG_DATA_HOME="$1/home/.local/share"
  export XDG_CACHE_HOME="$1/home/.cache"
}
wine_folders() { mkdir -p "$TMPDIR" "$HOME"; }
