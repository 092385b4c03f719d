# Sourced by the checks that run in a window: start_virtual_display starts a
# virtual display server on a free display number (its log in xvfb.log of
# the current folder), stopped however the check ends, and sets `display`
# to that number. Its screen is 1280x1024, or `virtual_screen` (<w>x<h>x<depth>)
# when set; a second call stops the first server.
start_virtual_display() {
  if [ -n "${xvfb:-}" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  # The server picks a free display itself and writes its number to the pipe
  # once it accepts connections: no fixed wait, no guessed number.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${virtual_screen:-1280x1024x24}" -nolisten tcp -noreset >xvfb.log 2>&1 &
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
