package tollivar.kesto;

/** What decides whether a file must be indexed again: its size and modification time. */
record FileStamp(long size, long modifiedMillis) {
}
