// Types of the vendored lit-html module served at js/vendor/lit-html/lit-html.js.
export * from "lit-html";
