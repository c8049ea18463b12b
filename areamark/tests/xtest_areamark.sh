#!/usr/bin/env bash
echo "SKIP: not yet"; exit 77
