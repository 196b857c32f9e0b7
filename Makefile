# Quick start:  make run   (build and start the program in this terminal)
#               make test  (build and run every test, also under AddressSanitizer and UBSan)
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# CMake's own makes and ours print no "Entering/Leaving directory" lines.
MAKEFLAGS += --no-print-directory

# A build directory is made with Ninja when it is there (a build with nothing to do then takes a few
# milliseconds, where the Makefiles' checks take half a second); one that exists keeps its generator.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja 2>/dev/null),-G Ninja))

.PHONY: run test build deps test-plain test-sanitized bench fuzz format clean install deb

deps:
	@bash scripts/install-deps.sh

# Configured once (and again when CMAKE_FLAGS are given); after that the build itself notices a changed
# CMakeLists.txt and configures again.
build: deps
	@[ -f $(BUILD)/CMakeCache.txt ] && [ -z '$(CMAKE_FLAGS)' ] || \
	  cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target logbook logbook-report

run: build
	@$(BUILD)/logbook/logbook $(ARGS)

test:
	@bash scripts/install-deps.sh --test
	@$(MAKE) test-plain test-fuzz test-sanitized

test-plain:
	cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

test-sanitized:
	cmake -S . -B $(SAN_BUILD) $(call generator,$(SAN_BUILD)) -DCMAKE_BUILD_TYPE=Debug -DLOGBOOK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(SAN_BUILD) -j$(JOBS)
	ctest --test-dir $(SAN_BUILD) -j$(JOBS) --output-on-failure

# Bounded fuzz runs (clang, libFuzzer, ASan+UBSan): about half a minute per target, FUZZ_SECONDS to change it.
test-fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGBOOK_FUZZ=ON -DLOGBOOK_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target fuzz_loadlog fuzz_codec fuzz_keys keys_driver fuzz_report fuzz_config fuzz_import
	@mkdir -p fuzz/corpus-run/loadlog fuzz/corpus-run/codec fuzz/corpus-run/keys fuzz/corpus-run/report fuzz/corpus-run/config fuzz/corpus-run/import
	build-fuzz/fuzz/fuzz_loadlog -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/loadlog $(CURDIR)/fuzz/corpus/loadlog
	build-fuzz/fuzz/fuzz_codec -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/codec $(CURDIR)/fuzz/corpus/loadlog
	build-fuzz/fuzz/fuzz_keys -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/keys $(CURDIR)/fuzz/corpus/keys
	build-fuzz/fuzz/fuzz_report -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/report $(CURDIR)/fuzz/corpus/loadlog
	build-fuzz/fuzz/fuzz_config -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/config $(CURDIR)/fuzz/corpus/config
	build-fuzz/fuzz/fuzz_import -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/import $(CURDIR)/fuzz/corpus/import

# Both programs, their manual pages and documents under PREFIX; DESTDIR, when given, goes in front of every
# path (a staged install). Builds what is missing first, in the plain optimised build.
install: $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j$(JOBS) --target install_files
	@DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# The Debian package $(BUILD)/logbook_VERSION_ARCH.deb, from the plain optimised build.
deb: $(BUILD)/CMakeCache.txt
	@bash scripts/install-deps.sh --package
	@cmake --build $(BUILD) -j$(JOBS) --target install_files
	@cd $(BUILD) && cpack -G DEB

$(BUILD)/CMakeCache.txt:
	@bash scripts/install-deps.sh
	@cmake -S . -B $(BUILD) $(call generator,$(BUILD)) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

bench: build
	@cmake --build $(BUILD) -j$(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done
	@bash bench/make_run.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD) build-fuzz

# The bounded fuzz runs alone, as make test runs them.
fuzz: test-fuzz

.PHONY: test-fuzz help
help:
	@echo 'Targets (variables: BUILD, SAN_BUILD, JOBS, CMAKE_FLAGS, ARGS, FUZZ_SECONDS, PREFIX, DESTDIR):'
	@echo '  run             build the program and start it in this terminal, with ARGS as its arguments'
	@echo '  build           build the program in $(BUILD)/'
	@echo '  deps            install the Debian packages the build needs'
	@echo '  test            every test: plain, fuzzed and sanitized (installs what the tests need)'
	@echo '  test-plain      build everything in $(BUILD)/ and run the tests there'
	@echo '  test-sanitized  the same under AddressSanitizer and UBSan, in $(SAN_BUILD)/'
	@echo '  test-fuzz, fuzz bounded libFuzzer runs of every fuzz target, FUZZ_SECONDS each (default 30)'
	@echo '  bench           build and run the benchmarks'
	@echo '  install         install both programs, man pages and docs under PREFIX (default /usr/local), below DESTDIR'
	@echo '  deb             make the Debian package $(BUILD)/logbook_VERSION_ARCH.deb'
	@echo '  format          format every C++ source with clang-format'
	@echo '  clean           remove the plain, sanitized and fuzz builds'
	@echo '  help            this list'
