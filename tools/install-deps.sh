#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the player need.
# Idempotent: packages already installed are skipped, and the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  clang
  libclang-rt-14-dev
  lld
  # tests and benchmarks
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # the stacks a stuck whole-player check prints before it stops
  gdb
  # core services
  libsparsehash-dev
  # CRC-32 of shader property names
  zlib1g-dev
  uuid-dev
  # sprite outline tessellation (the library only; our own declarations)
  libtess2-tulip-5.4
  # 2D physics
  libbox2d-dev
  libbullet-dev
  # script runtime
  libgc-dev
  # save-data ciphers
  nettle-dev
  # OpenGL ES devices: EGL and GLES headers, Mesa's EGL and its software
  # rasteriser (the GL tests and the headless player draw on it)
  libegl-dev
  libgles-dev
  libegl-mesa0
  libgl1-mesa-dri
  # shader language scanner and grammar, generated at build time
  flex
  bison
  # PNG encoding of screenshots
  libpng-dev
  # audio: decoding of WAV, Ogg Vorbis and FLAC clips
  libsndfile1-dev
  # the player's window and the audio output device (SDL2, optional at run
  # time); the window test's virtual display server and its synthesised
  # clicks and screenshots
  libsdl2-dev
  libx11-dev
  libxtst-dev
  xvfb
  xauth
  # video files: reading clips into textures, and writing the test clip
  libavformat-dev
  libavcodec-dev
  libavutil-dev
  libswscale-dev
  # JPEG decoding and encoding of script byte arrays
  libjpeg62-turbo-dev
  # glyph rendering of dynamic fonts, and the built-in font's file
  libfreetype-dev
  fonts-dejavu-core
  # the installed fonts a dynamic font's family names are looked up in, and
  # the italic, light and condensed faces the lookup tests choose between
  libfontconfig-dev
  fonts-dejavu-extra
  # general categories of System.Char, generated at build time
  unicode-data
  # web requests: the URL layer's HTTP and HTTPS transfers
  libcurl4-openssl-dev
  # the test server's TLS side: its authority and certificate made at test time
  libssl-dev
  # streamed web archives: the LZMA decoder's source (built into the
  # network library), and the encoder the tests compress their archives with
  lzma-dev
  liblzma-dev
  # the network kit's transport on loopback
  libenet-dev
  # the web view's pages: the HTML renderer that lays them out headless
  liblitehtml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
