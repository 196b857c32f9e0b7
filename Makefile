# Quick start:  make run   (build and start the program in this terminal)
#               make test  (build and run every test, also under AddressSanitizer and UBSan)
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run test build deps test-plain test-sanitized bench fuzz format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target logbook

run: build
	@./$(BUILD)/logbook/logbook $(ARGS)

test:
	@bash scripts/install-deps.sh --test
	@$(MAKE) --no-print-directory test-plain test-fuzz test-sanitized

test-plain:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

test-sanitized:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLOGBOOK_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(SAN_BUILD) -j$(JOBS)
	ctest --test-dir $(SAN_BUILD) -j$(JOBS) --output-on-failure

# Bounded fuzz runs (clang, libFuzzer, ASan+UBSan): about half a minute per target, FUZZ_SECONDS to change it.
test-fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOGBOOK_FUZZ=ON -DLOGBOOK_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-fuzz -j$(JOBS) --target fuzz_loadlog fuzz_codec fuzz_keys keys_driver
	@mkdir -p fuzz/corpus-run/loadlog fuzz/corpus-run/codec fuzz/corpus-run/keys
	build-fuzz/fuzz/fuzz_loadlog -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/loadlog $(CURDIR)/fuzz/corpus/loadlog
	build-fuzz/fuzz/fuzz_codec -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/codec $(CURDIR)/fuzz/corpus/loadlog
	build-fuzz/fuzz/fuzz_keys -max_total_time=$${FUZZ_SECONDS:-30} -timeout=20 -print_final_stats=1 -artifact_prefix=$(CURDIR)/fuzz/corpus-run/ $(CURDIR)/fuzz/corpus-run/keys $(CURDIR)/fuzz/corpus/keys

bench: build
	@cmake --build $(BUILD) -j$(JOBS)
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
