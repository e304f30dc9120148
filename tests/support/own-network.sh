#!/bin/sh
# Runs a test command in a network namespace of its own, so that nothing it does to links,
# routes, firewall rules or the resolver can reach the machine's own network. Only root can
# make a namespace; anyone else runs the command as it is, and then has no right to change
# the network either.
#
# Inside: a fresh network namespace with loopback up (the sandbox backend and the local test
# servers listen there) and a private mount namespace in which /sys is mounted again, because
# /sys/class/net lists the interfaces of the namespace that mounted sysfs, not of the reader.
# The cgroup tree is bound back into the new /sys unchanged. Both namespaces end with the last
# process in them, so nothing is left behind even when the test is killed.
#
# The resolver is not part of a network namespace: /etc/resolv.conf is the machine's file and
# systemd-resolved the machine's service. Inside, /etc is an overlay whose changes go to a tmpfs
# of the mount namespace (gone with it): the original the app keeps beside the resolver file
# while connected, and the users a test makes, stay inside, and tests running at the same time
# cannot take each other's. Mounts under /etc (a container's hosts and resolver files) are bound
# back into it. The resolver file itself is a private copy mounted over the file, as a container
# has it, and resolved's socket folder is hidden behind an empty tmpfs, so code that points DNS
# at a tunnel changes only the copy.
#
# The namespace left behind is named in TAVRINE_OUTER_NETWORK_NAMESPACE (its inode), for the
# guard in network_guard.h where process 1's namespace cannot be read.
#
# Usage: own-network.sh <program> [arguments...]
set -eu
[ "$(id -u)" = 0 ] || exec "$@"
TAVRINE_OUTER_NETWORK_NAMESPACE=$(stat -L -c %i /proc/self/ns/net)
export TAVRINE_OUTER_NETWORK_NAMESPACE
exec unshare --net --mount --propagation private -- /bin/sh -eu -c '
    PATH=$PATH:/usr/sbin:/sbin
    sysfs=$(mktemp -d)
    mount -t sysfs sysfs "$sysfs"
    if [ -d /sys/fs/cgroup ] && [ -d "$sysfs/fs/cgroup" ]; then
        mount --rbind /sys/fs/cgroup "$sysfs/fs/cgroup"
    fi
    mount --move "$sysfs" /sys
    rmdir "$sysfs"
    private=$(mktemp -d)
    mount -t tmpfs -o size=8m,mode=755 tavrine-private "$private"
    mkdir "$private/machine-etc" "$private/upper" "$private/work"
    submounts=$(findmnt -rn -o TARGET | grep "^/etc/" || true)
    mount --rbind /etc "$private/machine-etc"
    mount -t overlay -o "lowerdir=/etc,upperdir=$private/upper,workdir=$private/work" tavrine-etc /etc
    for target in $submounts; do
        mount --bind "$private/machine-etc${target#/etc}" "$target"
    done
    if [ -e /etc/resolv.conf ]; then
        cat /etc/resolv.conf > "$private/resolv.conf"
        mount --bind "$private/resolv.conf" /etc/resolv.conf
    fi
    umount -l "$private" # the overlay and the copy keep what they use of it
    rmdir "$private"
    if [ -d /run/systemd/resolve ]; then
        mount -t tmpfs -o size=1m tavrine-no-resolved /run/systemd/resolve
    fi
    ip link set lo up
    exec "$@"' own-network "$@"
