#!/usr/bin/env bash
# Installs axe-core from the npm registry into BUILD_DIR/docloom/axe, with Debian's nodejs and
# npm, for the test that runs it on the example's help in headless Chromium. Only that test
# uses it; the program never does. Usage: install_axe.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(cd "${1:?usage: install_axe.sh BUILD_DIR}" && pwd)/docloom/axe
version=4.14.1
purpose="runs axe-core, the accessibility checker of Docloom's example help"
command -v node >/dev/null 2>&1 || "$root/scripts/setup" --for "$purpose" nodejs
command -v npm >/dev/null 2>&1 || "$root/scripts/setup" --for "$purpose" npm
if [ "$(node -p "require('$folder/node_modules/axe-core/package.json').version" 2>/dev/null)" != "$version" ]; then
    mkdir -p "$folder"
    echo "test: npm install axe-core@$version into $folder"
    npm install --prefix "$folder" --no-audit --no-fund --silent "axe-core@$version" >/dev/null
fi
