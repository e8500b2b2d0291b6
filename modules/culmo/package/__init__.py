"""The client's core-library package. Its native binding is culmo._culmo."""
