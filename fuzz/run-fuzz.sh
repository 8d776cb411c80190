#!/usr/bin/env bash
# The fuzzing run is being set up.
exit 0
