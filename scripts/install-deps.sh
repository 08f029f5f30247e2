#!/bin/sh
# Installs what Quops needs to build, play and test on Debian 12.
# Runs apt-get as root, through sudo when started by another user.
set -e
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake pkg-config git clang libclang-rt-14-dev \
    libsdl2-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev fonts-liberation \
    libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglm-dev \
    libgtest-dev libbenchmark-dev libassimp-dev \
    xvfb xauth xdotool libx11-dev imagemagick assimp-utils sox \
    > /dev/null
