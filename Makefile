# The two commands of a fresh machine: `make run` and `make test`.
.PHONY: setup build run test package bench screenshot clean

setup:
	scripts/setup.sh

build: setup
	scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXDICT_BUILD_GUI=ON

run: build
	build/app/PX_StringDict_Tools

test: setup
	scripts/test.sh

package: build
	cmake --build build --target package

bench: setup
	scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DPXDICT_BUILD_TESTS=OFF -DPXDICT_BUILD_GUI=OFF
	bench/run.sh build-release

screenshot: build
	scripts/screenshot.sh build

clean:
	rm -rf build build-asan build-release
