# Sourced by the checks that run in a window: start_virtual_display starts a
# virtual display server on a free display number (its log in xvfb.log of
# the current folder), stopped however the check ends, and sets `display`
# to that number.
start_virtual_display() {
  # The server picks a free display itself and writes its number to the pipe
  # once it accepts connections: no fixed wait, no guessed number.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >xvfb.log 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
  display=""
  if ! read -r -t 60 -u "$fd" display || [ -z "$display" ]; then
    cat xvfb.log
    echo "the display server did not start"
    exit 1
  fi
  unset WAYLAND_DISPLAY
}
