// Types of the vendored lit-html directive served at js/vendor/lit-html/directives/live.js.
export * from "lit-html/directives/live.js";
