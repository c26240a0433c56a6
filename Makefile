# The two commands of a fresh machine: `make run` and `make test`.
.PHONY: setup build run test package bench fuzz screenshot windows test-windows clean

# Seconds that `make fuzz` gives each fuzzing target.
FUZZ_SECONDS ?= 60

setup:
	scripts/setup.sh

build: setup
	scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXDICT_BUILD_GUI=ON

# Only what the dialog needs: no test tools. It needs a desktop session.
run:
	scripts/setup-dialog.sh
	scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXDICT_BUILD_GUI=ON -DPXDICT_BUILD_TESTS=OFF
	build/app/PX_StringDict_Tools

# Every test: the Linux suite (normal, then sanitized, then fuzzing smoke),
# then the same suite cross-built for Windows and run under Wine.
test: setup
	scripts/test.sh
	scripts/test-windows.sh

package: build
	cmake --build build --target package

bench: setup
	scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DPXDICT_BUILD_TESTS=OFF -DPXDICT_BUILD_GUI=OFF
	bench/run.sh build-release

fuzz: setup
	scripts/fuzz.sh $(FUZZ_SECONDS)

# pxdict.exe, the dialog PX_StringDict_Tools.exe and their installer for
# Windows, cross-built with MinGW-w64; the suite runs under Wine.
windows:
	scripts/setup-windows.sh
	scripts/build-windows.sh -DPXDICT_BUILD_TESTS=OFF

test-windows:
	scripts/test-windows.sh

screenshot: build
	scripts/screenshot.sh build
	scripts/screenshot.sh build docs/screenshot-enlarged.png 900x480 04 /home/translator/game/items.txt

clean:
	rm -rf build build-asan build-release build-fuzz build-windows build-host
